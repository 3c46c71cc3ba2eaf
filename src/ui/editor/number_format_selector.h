#pragma once

#include "ui/models/format_pickers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace plenwick {

class PickerRows;

using NumberFormatChanged = std::function<void(const QString &code)>;

// The number picker's content (key "number_format_list"): the fifteen preset labels, the
// check mark on the selection; a preset is handed on at once, "Custom format" closes the
// picker and opens the custom sheet.
class FormatList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString selected READ selected)
public:
    FormatList(
        const QString &code, bool wide, NumberFormatChanged onChanged, QWidget *parent = nullptr);
    QString selected() const { return m_state.selected; }

private:
    void tapped(int index);
    void syncMarks();

    FormatListState m_state;
    bool m_wide;
    NumberFormatChanged m_onChanged;
    PickerRows *m_rows = nullptr;
};

// The custom sheet's code field (key "number_format_input") with its "Sample:" row; every
// edit goes to onChanged.
class NumberFormatInput : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString sample READ sample)
public:
    NumberFormatInput(
        const QString &code, NumberFormatChanged onChanged, QWidget *parent = nullptr);
    QString sample() const;
    QLineEdit *field() const { return m_field; }

private:
    QString m_fmt;
    NumberFormatChanged m_onChanged;
    QLineEdit *m_field = nullptr;
    QLabel *m_sample = nullptr;
};

// The custom sheet's content: the code field, a divider, "Cheatsheet" and its rows.
class NumberFormatSelector : public QWidget {
    Q_OBJECT
public:
    NumberFormatSelector(
        const QString &code, bool wide, NumberFormatChanged onChanged, QWidget *parent = nullptr);
};

// Opens the number picker and returns at once; choices reach onChanged as they are made.
QCoro::Task<void> showNumberFormatSelector(
    QWidget *context, QString code, bool wide, NumberFormatChanged onChanged);

} // namespace plenwick
