/*
 * Opens the date format picker through one replaceable function: an installed selector takes the
 * call, otherwise openDateFormatList does.
 */
#include "ui/editor/date_format_seam.h"

#include "ui/editor/date_format_list.h"

namespace plenwick {

namespace {

DateFormatSelector &installedSelector()
{
    static DateFormatSelector selector;
    return selector;
}

} // namespace

QCoro::Task<void> showDateFormatSelector(
    QWidget *context, QString format, QString locale, bool wide, DateFormatCallbacks callbacks)
{
    // A copy, so the selector being awaited lives on if another one is installed meanwhile.
    if (const DateFormatSelector selector = installedSelector()) {
        co_await selector(context, format, locale, wide, std::move(callbacks));
        co_return;
    }
    co_await openDateFormatList(context, format, locale, wide, std::move(callbacks));
}

void setDateFormatSelector(DateFormatSelector selector)
{
    installedSelector() = std::move(selector);
}

} // namespace plenwick
