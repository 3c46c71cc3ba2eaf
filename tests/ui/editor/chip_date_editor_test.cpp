// The test-value sheet of a date chip: its date and time buttons, in the wide layout (a
// dialog) and the narrow one (a bottom sheet), driven through the widgets.
#include "ui/editor/chips/formula_input_chip.h"
#include "ui/editor/editor_test_support.h"
#include "ui/kit/date_filter.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

const DateTime birthday = *DateTime::fromFields(1990, 7, 23, 13, 22, 59);

// A value's kind and text, for comparing values.
std::string shown(const Value &value)
{
    return Value::kindName(value.kind()).toStdString() + " " + value.defaultText().toStdString();
}

// A date chip over a navigator of the layout's size, counting its onChanged calls.
struct DateChip {
    std::unique_ptr<Navigator> navigator;
    TestValuesPtr testData = std::make_shared<TestValues>();
    bool wide;
    int changes = 0;

    explicit DateChip(bool wide) :
        navigator(test::makeNavigator(wide ? QSize(1000, 700) : QSize(420, 800))), wide(wide)
    {
    }

    // A sheet still open completes from the event loop and calls back into this.
    ~DateChip()
    {
        navigator->popUntilFirst();
        settle();
    }

    void open()
    {
        FormulaInputChip chip(
            test::makeColumn(u"bd"_s, u"Birthday"_s, ColumnType::date), testData,
            [this] { ++changes; }, wide);
        chip.tap(navigator->topContent());
        settle();
    }

    QWidget *top() const { return navigator->topContent(); }
    DateTimePicker *picker() const { return find<DateTimePicker>(top(), u"chip_date_input"_s); }
    QPushButton *button(const QString &key) const { return find<QPushButton>(picker(), key); }

    // Taps a button and returns the picker dialog it opened (none when it opened nothing).
    QWidget *openPicker(const QString &buttonKey, const QString &dialogKey)
    {
        test::tap(button(buttonKey));
        settle();
        return top()->objectName() == dialogKey ? top() : nullptr;
    }

    void pickDate(QDate date)
    {
        QWidget *dialog = openPicker(u"picker_date_button"_s, u"date_picker_dialog"_s);
        ASSERT_TRUE(dialog);
        find<QCalendarWidget>(dialog, u"date_picker_calendar"_s)->setSelectedDate(date);
        test::tap(find<QPushButton>(dialog, u"date_picker_ok"_s));
        settle();
    }

    void pickTime(int hour, int minute)
    {
        QWidget *dialog = openPicker(u"picker_time_button"_s, u"time_picker_dialog"_s);
        ASSERT_TRUE(dialog);
        find<QSpinBox>(dialog, u"time_picker_hour"_s)->setValue(hour);
        find<QSpinBox>(dialog, u"time_picker_minute"_s)->setValue(minute);
        test::tap(find<QPushButton>(dialog, u"time_picker_ok"_s));
        settle();
    }
};

struct ChipDateEditorLayoutCase {
    const char *name;
    bool wide;
    RouteKind sheet; // how the test-value sheet opens
};

void PrintTo(const ChipDateEditorLayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChipDateEditor : public testing::TestWithParam<ChipDateEditorLayoutCase> {};

TEST_P(ChipDateEditor, PicksReplaceTheirPartAndAreStoredAsTheTestValue)
{
    DateChip chip(GetParam().wide);
    chip.testData->insert(u"bd"_s, Value(birthday));
    chip.open();
    ASSERT_EQ(chip.navigator->depth(), 2);
    EXPECT_EQ(chip.navigator->kindAt(1), GetParam().sheet);
    ASSERT_TRUE(chip.picker());
    QPushButton *date = chip.button(u"picker_date_button"_s);
    QPushButton *time = chip.button(u"picker_time_button"_s);
    ASSERT_TRUE(date && time);
    EXPECT_TRUE(date->isVisible() && time->isVisible());
    EXPECT_EQ(date->text(), u"1990-07-23"_s);
    EXPECT_EQ(time->text(), u"13:22:59"_s);

    // A date keeps the time; the sheet stays open over the picked value.
    chip.pickDate(QDate(2020, 1, 31));
    EXPECT_EQ(
        chip.testData->value(u"bd"_s).dateTime(), *DateTime::fromFields(2020, 1, 31, 13, 22, 59));
    EXPECT_EQ(date->text(), u"2020-01-31"_s);
    EXPECT_EQ(chip.navigator->depth(), 2);

    // A time replaces hour and minute and keeps the seconds.
    chip.pickTime(23, 5);
    EXPECT_EQ(
        chip.testData->value(u"bd"_s).dateTime(), *DateTime::fromFields(2020, 1, 31, 23, 5, 59));
    EXPECT_EQ(time->text(), u"23:05:59"_s);

    // A cancelled picker changes nothing.
    QWidget *dialog = chip.openPicker(u"picker_date_button"_s, u"date_picker_dialog"_s);
    ASSERT_TRUE(dialog);
    find<QCalendarWidget>(dialog, u"date_picker_calendar"_s)->setSelectedDate(QDate(1999, 9, 9));
    test::tap(find<QPushButton>(dialog, u"date_picker_cancel"_s));
    settle();
    EXPECT_EQ(
        chip.testData->value(u"bd"_s).dateTime(), *DateTime::fromFields(2020, 1, 31, 23, 5, 59));
    EXPECT_EQ(date->text(), u"2020-01-31"_s);
    EXPECT_EQ(chip.changes, 0) << "a pick stores without calling the owner";

    // "Update" calls the owner and, once closed, again; the picked value stays.
    test::tap(find<QPushButton>(chip.top(), u"save_button"_s));
    settle();
    EXPECT_EQ(chip.navigator->depth(), 1);
    EXPECT_EQ(chip.changes, 2);
    EXPECT_EQ(
        chip.testData->value(u"bd"_s).dateTime(), *DateTime::fromFields(2020, 1, 31, 23, 5, 59));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChipDateEditor,
    testing::Values(ChipDateEditorLayoutCase { "wide", true, RouteKind::dialog },
        ChipDateEditorLayoutCase { "narrow", false, RouteKind::bottomSheet }),
    [](const auto &info) { return std::string(info.param.name); });

struct ChipDateEditorStartCase {
    const char *name;
    bool wide;
    Value testValue; // not a date-time
};

void PrintTo(const ChipDateEditorStartCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChipDateStart : public testing::TestWithParam<ChipDateEditorStartCase> {};

TEST_P(ChipDateStart, WithoutADateTimeItStartsNowAndStoresOnlyAPick)
{
    DateChip chip(GetParam().wide);
    if (!GetParam().testValue.isNone())
        chip.testData->insert(u"bd"_s, GetParam().testValue);
    const DateTime before = DateTime::now();
    chip.open();
    ASSERT_TRUE(chip.picker());
    const DateTime start = chip.picker()->value();
    EXPECT_TRUE(start.isAtOrAfter(before) && start.isAtOrBefore(DateTime::now()));
    EXPECT_EQ(chip.button(u"picker_date_button"_s)->text(), datePartText(start));
    EXPECT_EQ(chip.button(u"picker_time_button"_s)->text(), timePartText(start));
    EXPECT_EQ(shown(chip.testData->value(u"bd"_s)), shown(GetParam().testValue))
        << "being shown stores nothing";

    chip.pickTime(6, 30);
    const DateTime::Fields f = start.fields();
    EXPECT_EQ(chip.testData->value(u"bd"_s).dateTime(),
        *DateTime::fromFields(
            f.year, f.month, f.day, 6, 30, f.second, f.millisecond, f.microsecond));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChipDateStart,
    testing::Values(ChipDateEditorStartCase { "noneWide", true, Value() },
        ChipDateEditorStartCase { "textNarrow", false, Value(u"not a date"_s) },
        ChipDateEditorStartCase { "numberWide", true, Value(3.0) }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
