#include "ui/shell/demo_list_stand_in.h"

#include "ui/kit/push_widget.h"
#include "ui/shell/demo_pipelines.h"
#include "ui/shell/placeholder_page.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace plenwick {

QCoro::Task<void> openDemoList(QWidget *context, bool wide, ServicePack &, std::function<void()>)
{
    QStringList names;
    for (const DemoPipeline &demo : etlDemos())
        names.append(demo.name);
    co_await pushWidget(context, wide,
        new PlaceholderPage(u"ETL Demo"_s,
            u"The sample pipelines (%1) to open, run and clone "
            "will be here."_s.arg(names.join(u", "_s))));
}

} // namespace plenwick
