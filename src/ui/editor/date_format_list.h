#pragma once

#include "ui/editor/date_format_seam.h"
#include "ui/models/format_pickers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace plenwick {

class OutlinedTextField;
class PickerRows;

// The date picker's content (key "date_format_list"): "Locale" with the current tag, and
// the fifteen rows, each the sample date through its template in that locale. A preset goes
// to onFormat at once and moves the check mark; "Custom format" closes the picker and opens
// the custom editor; a tag from the locale sheet re-renders the rows and goes to onLocale.
class DateFormatList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString selected READ selected)
    Q_PROPERTY(QString locale READ locale)
public:
    DateFormatList(const QString &format, const QString &locale, bool wide,
        DateFormatCallbacks callbacks, QWidget *parent = nullptr);

    QString selected() const { return m_state.selected; }
    QString locale() const { return m_state.locale; }
    // A tag chosen in the locale sheet.
    void chooseLocale(const QString &tag);

private:
    void tapped(int index);
    void openLocales();
    void syncRows();

    DateFormatListState m_state;
    bool m_wide;
    DateFormatCallbacks m_callbacks;
    QPushButton *m_localeButton = nullptr;
    PickerRows *m_rows = nullptr;
};

// The locale sheet's content (key "locale_list"): a "Search" field over the sorted tags.
class LocaleList : public QWidget {
    Q_OBJECT
public:
    LocaleList(std::function<void(const QString &tag)> onTap, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    OutlinedTextField *search() const { return m_search; }

private:
    void filter(const QString &text);

    std::function<void(const QString &)> m_onTap;
    OutlinedTextField *m_search = nullptr;
    QListWidget *m_list = nullptr;
};

// The picker itself (what showDateFormatSelector opens when no test has put its own in):
// opens the sheet and returns at once.
QCoro::Task<void> openDateFormatList(
    QWidget *context, QString format, QString locale, bool wide, DateFormatCallbacks callbacks);

} // namespace plenwick
