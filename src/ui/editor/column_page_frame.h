#pragma once

#include "ui/kit/adaptive_scaffold.h"

namespace plenwick {

// The frame's two tabs: the column's own settings, then the one that tries them out.
enum class ColumnPageTab { setup, test };

// The frame the web-hook, AI text and AI image pages share: two tabs over `body` in a
// 600-wide dialog when wide (a page when narrow), Save and Cancel, Save closing the page
// after `onSave`.
ScaffoldOptions columnPageFrame(bool wide, QStringList tabs, QWidget *body,
    TabController *tabController, std::function<QCoro::Task<SaveResult>(QWidget *)> onSave);

} // namespace plenwick
