#pragma once

#include "platform/datetime.h"
#include "ui/models/date_formula.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace plenwick {

class OutlinedDropdown;
class OutlinedTextField;
class SegmentedButton;
class SwitchButton;

using OnDateTextChanged = std::function<void(const QString &formula)>;
using OnDateTimeChanged = std::function<void(const DateTime &value)>;

// The controls for one parsed date value (objectName "date_selector"): the kind drop-down
// ("date_kind"), for an exact date the switch "Include time" ("include_time") and the date
// and time buttons ("date_button", "time_button"), for a relative date the count
// ("date_count_input"), the direction ("date_direction"), the start switch ("date_start")
// and for weeks the week start ("week_start"). Every change emits the whole formula; being
// shown emits nothing.
class DateSelector : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    DateSelector(DateSelectorState state, const QString &label, OnDateTextChanged onChanged,
        QWidget *parent = nullptr);

    const DateSelectorState &state() const { return m_state; }
    // The formula of the current choice; "" while no kind is chosen.
    QString text() const;

private:
    // The entries of the direction drop-down, in their order.
    enum class Direction { ago, fromNow };

    void build(const QString &label);
    void resync();
    void emitText();
    void chooseKind(int index);
    QCoro::Task<void> pickDateOfDt();
    QCoro::Task<void> pickTimeOfDt();

    DateSelectorState m_state;
    OnDateTextChanged m_onChanged;
    OutlinedDropdown *m_kind = nullptr;
    QWidget *m_exact = nullptr;
    SwitchButton *m_includeTime = nullptr;
    QPushButton *m_dateButton = nullptr;
    QPushButton *m_timeButton = nullptr;
    QWidget *m_relative = nullptr;
    OutlinedTextField *m_count = nullptr;
    QLabel *m_unit = nullptr;
    OutlinedDropdown *m_direction = nullptr;
    QWidget *m_startRow = nullptr;
    QLabel *m_startTitle = nullptr;
    SwitchButton *m_start = nullptr;
    QWidget *m_weekRow = nullptr;
    SegmentedButton *m_weekStart = nullptr;
};

// The editor of a stored date formula (objectName "date_filter"): reads the text once, when
// it is made, and from then on keeps its own choice, so a caller that rebuilds keeps it and
// must not make it again. It hands the new formula to onChanged after every change.
class DateFilter : public QWidget {
    Q_OBJECT
public:
    DateFilter(const QString &value, OnDateTextChanged onChanged, const QString &label,
        QWidget *parent = nullptr);

    // The text as it was when the editor was made.
    const QString &value() const { return m_value; }
    DateSelector *selector() const { return m_selector; }

private:
    QString m_value;
    DateSelector *m_selector;
};

// A date button and a time button for one date-time (objectName "date_time_picker"), for
// test values: a pick replaces the date (keeping the time) or the hour and minute (keeping
// the seconds) and calls onChanged. The value is read once, when it is made.
class DateTimePicker : public QWidget {
    Q_OBJECT
public:
    DateTimePicker(const DateTime &value, OnDateTimeChanged onChanged, QWidget *parent = nullptr);

    const DateTime &value() const { return m_value; }

private:
    void resync();
    QCoro::Task<void> pickDatePart();
    QCoro::Task<void> pickTimePart();

    DateTime m_value;
    OnDateTimeChanged m_onChanged;
    QPushButton *m_dateButton;
    QPushButton *m_timeButton;
};

// "yyyy-MM-dd" and "HH:mm:ss" of a date-time's own fields.
QString datePartText(const DateTime &value);
QString timePartText(const DateTime &value);

// The date picker: a dialog with a month calendar from 0001-01-01 to 3000-01-01
// ("date_picker_dialog": "date_picker_calendar", "date_picker_ok", "date_picker_cancel").
// None when it is closed without a pick.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial);
// The time picker: a dialog for hour and minute ("time_picker_dialog": "time_picker_hour",
// "time_picker_minute", "time_picker_ok", "time_picker_cancel"). None without a pick.
struct HourMinute {
    int hour = 0;
    int minute = 0;
};
QCoro::Task<std::optional<HourMinute>> pickTime(QWidget *context, HourMinute initial);

} // namespace plenwick
