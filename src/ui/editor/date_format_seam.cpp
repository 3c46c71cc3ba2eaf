#include "ui/editor/date_format_seam.h"

#include "ui/kit/push_widget.h"
#include "ui/shell/placeholder_page.h"

using namespace Qt::StringLiterals;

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
    if (const DateFormatSelector selector = installedSelector()) {
        co_await selector(context, format, locale, wide, std::move(callbacks));
        co_return;
    }
    co_await pushWidget(context, wide,
        new PlaceholderPage(u"Date format"_s,
            u"The date format presets and the locale (now %1, %2) will be here."_s.arg(
                format, locale.isEmpty() ? u"en-US"_s : locale)));
}

void setDateFormatSelector(DateFormatSelector selector)
{
    installedSelector() = std::move(selector);
}

} // namespace plenwick
