/*
 * Checks the export settings page: which column cards it lists, how changing the table, dragging,
 * deleting and switching off columns alter the configuration, and when Save is enabled. A test
 * calls open() first, since that builds the context, the navigator and the page, and then works
 * the page's widgets. cardOrder() reads the cards the list shows and settingIds() the
 * configuration behind them, so the two can be held against each other. What the page saves
 * arrives through the callback given in open() and is collected in `saved`.
 */
#include "ui/editor/editor_test_support.h"
#include "ui/editor/export_column.h"
#include "ui/editor/export_column_list.h"
#include "ui/editor/export_config_page.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/switch_button.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

ColumnPtr exportPageColumn(
    const QString &id, const QString &name, ColumnType type = ColumnType::text)
{
    return std::make_shared<TableColumn>(name, type, id);
}

// Takes the order from the list's own cards and not from the configuration, so a list that fell
// out of step with its settings would show.
QStringList cardOrder(pages::ExportConfig *page)
{
    QStringList ids;
    for (const ExportColumn *card : find<ExportColumnList>(page, u"export_columns"_s)->cards())
        ids.append(card->columnId());
    return ids;
}

// One string tells order and switch together: a trailing minus marks a column that is not
// exported, so r switched off before k gives "r-", "k".
QStringList settingIds(const ExportConfig &config)
{
    QStringList ids;
    for (const ExportColumnConfig &one : config.configs)
        ids.append(one.columnId + (one.exported ? u""_s : u"-"_s));
    return ids;
}

// The drag has to start on the card's handle. `distance` is in pixels, positive downwards, and
// settle() lets the list finish the move before a test reads the order.
void dragCard(ExportColumn *card, int distance)
{
    test::dragFrom(card->dragHandle(), distance);
    settle();
}

// The export settings page over a main table (region, revenue, sold) and the side table
// "top" (region, rank).
class ExportPage : public testing::Test {
protected:
    // An empty `edited` opens the page for a new output, a filled one for a stored output.
    void open(std::optional<ExportConfig> edited, bool wide = true)
    {
        ctx = StageContext({ exportPageColumn(u"r"_s, u"region"_s),
                               exportPageColumn(u"v"_s, u"revenue"_s, ColumnType::number),
                               exportPageColumn(u"s"_s, u"sold"_s, ColumnType::date) },
            wide, nullptr, {});
        // Region is the same ColumnPtr in both tables, so its id "r" belongs to both and its
        // setting can carry over when the table changes. Revenue and sold are in the main table
        // only, rank in "top" only.
        ctx.tables = { { u"top"_s, { ctx.columns[0], exportPageColumn(u"k"_s, u"rank"_s) } },
            { mainTableName, ctx.columns } };
        navigator = test::makeNavigator({ 1200, 900 });
        // The callback keeps the output and finishes at once, so the page can go on to close
        // within the next settle().
        page = new pages::ExportConfig(
            std::move(edited), ctx, [this](QWidget *, ExportConfig output) -> QCoro::Task<void> {
                saved.push_back(output);
                co_return;
            });
        navigator->push(page);
        settle();
    }

    QComboBox *tables() const { return find<OutlinedDropdown>(page, u"table_input"_s)->comboBox(); }
    void chooseTable(const QString &name)
    {
        // The item is looked up by its data, the table's name, which need not be the text shown.
        const int index = tables()->findData(name);
        ASSERT_GE(index, 0);
        tables()->setCurrentIndex(index);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so the choice is announced by hand after the index has changed.
        Q_EMIT tables()->activated(index);
        settle();
    }
    ExportColumn *card(const QString &id) const
    {
        return find<ExportColumn>(page, u"export_column_"_s + id);
    }

    StageContext ctx;
    std::unique_ptr<Navigator> navigator;
    pages::ExportConfig *page = nullptr;
    std::vector<ExportConfig> saved;
};

TEST_F(ExportPage, ANewOutputWaitsForAFileName)
{
    open(std::nullopt);
    QPushButton *save = page->scaffold()->saveButton();
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isEnabled());
    // Without a stored configuration the cards follow the column order of the table.
    EXPECT_EQ(cardOrder(page), (QStringList { u"r"_s, u"v"_s, u"s"_s }));
    EXPECT_EQ(tables()->currentText(), u"Main"_s);
    EXPECT_FALSE(find(page, u"sheet_name_input"_s)->isVisibleTo(page)) << "csv has no sheet";
    auto *fileName = find<TextWithFormulaInput>(page, u"file_name_input"_s);
    fileName->field()->lineEdit()->setFocus();
    test::typeText(fileName->field()->lineEdit(), u"report"_s);
    // The new output is csv and needs no sheet name, so the file name alone is enough for Save.
    EXPECT_TRUE(save->isEnabled());
    save->click();
    settle();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].fileName, u"report"_s);
    EXPECT_EQ(saved[0].format, u"csv"_s);
    EXPECT_EQ(navigator->depth(), 1) << "the page closed";
}

TEST_F(ExportPage, AnEmptySheetNameKeepsSaveDisabledWhenTheFieldHides)
{
    ExportConfig stored(mainTableName, u"xlsx"_s);
    stored.fileName = u"report"_s;
    open(stored);
    QPushButton *save = page->scaffold()->saveButton();
    // The test has set no sheet name of its own; Save being enabled shows that the field starts
    // out valid.
    EXPECT_TRUE(save->isEnabled());
    QLineEdit *sheet = find<TextWithFormulaInput>(page, u"sheet_name_input"_s)->field()->lineEdit();
    sheet->setFocus();
    sheet->selectAll();
    test::pressKey(sheet, Qt::Key_Backspace);
    EXPECT_FALSE(save->isEnabled());
    QComboBox *format = find<OutlinedDropdown>(page, u"export_format"_s)->comboBox();
    // Index 0 is csv, as the format read back below confirms.
    format->setCurrentIndex(0);
    Q_EMIT format->activated(0);
    settle();
    EXPECT_EQ(page->config().format, u"csv"_s);
    EXPECT_FALSE(find(page, u"sheet_name_input"_s)->isVisibleTo(page));
    // The emptied sheet name still counts although csv hides its field, so Save stays disabled
    // until the name is filled again.
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(ExportPage, TheTableSwitchBothWays)
{
    open(std::nullopt);
    const int cardsAtFirst = page->cardsMade();
    find<SwitchButton>(card(u"r"_s), u"export_switch"_s)->click();
    settle();
    chooseTable(u"top"_s);
    // From r-, v, s the switch to "top" keeps r with its switch off, drops v and s, and adds k as
    // exported.
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"r-"_s, u"k"_s }));
    EXPECT_EQ(cardOrder(page), (QStringList { u"r"_s, u"k"_s }));
    chooseTable(mainTableName);
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"r-"_s, u"v"_s, u"s"_s }));
    // v and s came back without new cards although the list had left them out in between, so a
    // card outlives the time its column is not listed.
    EXPECT_EQ(page->cardsMade(), cardsAtFirst + 1) << "only rank was new; kept cards are re-synced";
}

TEST_F(ExportPage, AnUnknownColumnCanBeDeleted)
{
    ExportConfig stored(mainTableName, u"csv"_s);
    stored.fileName = u"old"_s;
    // "gone" is in no table, and v and s have no stored setting. The page adds those two behind
    // the stored ones, switched off, as the "v-" and "s-" further down show.
    stored.configs = { { .columnId = u"gone"_s }, { .columnId = u"r"_s } };
    open(stored);
    ExportColumn *missing = card(u"gone"_s);
    ASSERT_TRUE(missing);
    EXPECT_EQ(find<QLabel>(missing, u"export_column_name"_s)->text(), u"Unknown column"_s);
    EXPECT_FALSE(find(missing, u"export_switch"_s)->isVisibleTo(missing));
    EXPECT_FALSE(find(missing, u"output_format"_s)->isVisibleTo(missing));
    EXPECT_EQ(cardOrder(page), (QStringList { u"gone"_s, u"r"_s, u"v"_s, u"s"_s }))
        << "the table's other columns come last";
    find<QToolButton>(missing, u"export_column_delete"_s)->click();
    settle();
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"r"_s, u"v-"_s, u"s-"_s }));
    // card() still finds the deleted card, because it is hidden and not destroyed. The check
    // therefore asks for visibility and not for null.
    EXPECT_FALSE(card(u"gone"_s)->isVisibleTo(page));
    EXPECT_FALSE(cardOrder(page).contains(u"gone"_s));
}

TEST_F(ExportPage, AnOutputOfAVanishedTableSelectsNoTable)
{
    ExportConfig stored(u"vanished"_s, u"xlsx"_s);
    stored.fileName = u"old"_s;
    stored.configs = { { .columnId = u"k"_s } };
    open(stored);
    EXPECT_EQ(tables()->currentIndex(), -1);
    EXPECT_EQ(tables()->placeholderText(), u"Unknown table"_s);
    EXPECT_EQ(find<QLabel>(card(u"k"_s), u"export_column_name"_s)->text(), u"Unknown column"_s);
    EXPECT_TRUE(find(page, u"sheet_name_input"_s)->isVisibleTo(page));
    // Before the switch the settings are k, r-, v-, s-. "top" has r and k, so v and s go, and k
    // and r- stay in that order.
    chooseTable(u"top"_s);
    EXPECT_EQ(tables()->currentText(), u"top"_s);
    // The main table's columns were listed unexported; the one "top" shares stays so.
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"k"_s, u"r-"_s }));
}

TEST_F(ExportPage, ACardDraggedOnePlaceDownAndOneUp)
{
    open(std::nullopt);
    // Just past the middle of the neighbour.
    const auto past = [this](const QString &id, const QString &neighbour) {
        const int distance
            = card(neighbour)->geometry().center().y() - card(id)->geometry().center().y();
        // The overshoot follows the direction: with card centres at 100 and 160 this gives 62 on
        // the way down and -62 on the way up.
        return distance + (distance > 0 ? 2 : -2);
    };
    dragCard(card(u"r"_s), past(u"r"_s, u"v"_s));
    EXPECT_EQ(cardOrder(page), (QStringList { u"v"_s, u"r"_s, u"s"_s }));
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"v"_s, u"r"_s, u"s"_s }));
    EXPECT_FALSE(find<ExportColumnList>(page, u"export_columns"_s)->isDragging());
    settle();
    dragCard(card(u"s"_s), past(u"s"_s, u"r"_s));
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"v"_s, u"s"_s, u"r"_s }));
    dragCard(card(u"s"_s), 4);
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"v"_s, u"s"_s, u"r"_s }))
        << "a short drag leaves the card in place";
    // While pressed the card's picture is lifted above the list.
    QWidget *grip = card(u"r"_s)->dragHandle();
    // Press and release are sent separately here, since dragCard() would end the drag before the
    // lifted picture could be looked at.
    QMouseEvent press(QEvent::MouseButtonPress, grip->rect().center(),
        grip->mapToGlobal(grip->rect().center()), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &press);
    auto *list = find<ExportColumnList>(page, u"export_columns"_s);
    EXPECT_TRUE(list->isDragging());
    EXPECT_TRUE(find(list, u"dragged_card"_s)->isVisible());
    QMouseEvent release(QEvent::MouseButtonRelease, grip->rect().center(),
        grip->mapToGlobal(grip->rect().center()), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &release);
    EXPECT_FALSE(list->isDragging());
    EXPECT_FALSE(find(list, u"dragged_card"_s)->isVisible());
    // By keyboard: Down and Up on a focused handle.
    QWidget *handle = card(u"v"_s)->dragHandle();
    handle->setFocus();
    test::pressKey(handle, Qt::Key_Down);
    settle();
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"s"_s, u"v"_s, u"r"_s }));
    // The handle fetched before the first move is used again: moving a card keeps its widgets.
    test::pressKey(handle, Qt::Key_Up);
    settle();
    EXPECT_EQ(settingIds(page->config()), (QStringList { u"v"_s, u"s"_s, u"r"_s }));
}

TEST_F(ExportPage, NameFormulasOfferOnlyTheExportedColumns)
{
    open(std::nullopt);
    auto *fileName = find<TextWithFormulaInput>(page, u"file_name_input"_s);
    EXPECT_EQ(fileName->columns().size(), 3u);
    find<SwitchButton>(card(u"v"_s), u"export_switch"_s)->click();
    settle();
    // Of r, v and s only r and s are left once v is switched off, so index 1 is now s.
    ASSERT_EQ(fileName->columns().size(), 2u);
    EXPECT_EQ(fileName->columns()[1]->id, u"s"_s);
}

TEST_F(ExportPage, DateAndNumberCardsShowTheirSamples)
{
    ExportConfig stored(mainTableName, u"csv"_s);
    stored.fileName = u"x"_s;
    open(stored);
    // The columns are held by shared pointers, so a format changed here is changed for the page as
    // well, which takes it up in refresh().
    ctx.columns[2]->format = u"{::dd}/{::MM}/{::yyyy}"_s;
    page->refresh();
    EXPECT_EQ(find<QPushButton>(card(u"s"_s), u"output_format"_s)->text(), u"23/07/1990"_s);
    EXPECT_EQ(find<QPushButton>(card(u"v"_s), u"output_format"_s)->text(), u"1234.567"_s);
    EXPECT_FALSE(find(card(u"r"_s), u"output_format"_s)->isVisibleTo(page));
    // Sold is the third column of the main table and the stored output set no order, so its
    // setting is at index 2.
    EXPECT_EQ(page->config().configs[2].format, u"{::dd}/{::MM}/{::yyyy}"_s)
        << "the input format is settled into the copy";
}

} // namespace
} // namespace plenwick
