/*
 * Fills in the scaffold options that the column pages have in common, so a caller supplies just
 * the layout, tabs, body, tab controller and save handler, while size and Save behaviour stay the
 * same from page to page.
 */
#include "ui/editor/column_page_frame.h"

namespace plenwick {

using namespace Qt::StringLiterals;

ScaffoldOptions columnPageFrame(bool wide, QStringList tabs, QWidget *body,
    TabController *tabController, std::function<QCoro::Task<SaveResult>(QWidget *)> onSave)
{
    return ScaffoldOptions {
        .wide = wide,
        .asDialog = true,
        .onSave = std::move(onSave),
        .showSaveCancel = true,
        .tabs = std::move(tabs),
        .body = body,
        .tabController = tabController,
        .dialogWidth = 600,
        .tabBarElevation = 0,
        .scrollable = false,
        .dialogMaxHeight = 800,
        .saveText = u"Save"_s,
        .popOnSave = true,
        .resizeToAvoidBottomInset = true,
    };
}

} // namespace plenwick
