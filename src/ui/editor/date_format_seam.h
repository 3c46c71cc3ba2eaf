#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace plenwick {

// The picker hands every choice to its caller at once; closing it returns nothing.
struct DateFormatCallbacks {
    std::function<void(const QString &format)> onFormat;
    std::function<void(const QString &locale)> onLocale;
};

using DateFormatSelector = std::function<QCoro::Task<void>(
    QWidget *context, QString format, QString locale, bool wide, DateFormatCallbacks callbacks)>;

// The date format picker of the column sheet's "Input format:" and the export page's
// "Output format:" (presets, locale, custom editor); returns at once. Tests may put their
// own in.
QCoro::Task<void> showDateFormatSelector(
    QWidget *context, QString format, QString locale, bool wide, DateFormatCallbacks callbacks);
// Replaces the selector (tests); an empty one restores the program's own picker.
void setDateFormatSelector(DateFormatSelector selector);

} // namespace plenwick
