#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/filter_condition.h"
#include "ui/editor/stage_editors.h"

#include <QWidget>
#include <memory>

class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace plenwick {

// How a FilterWidget sits on its page, and what it calls after each change.
struct FilterWidgetOptions {
    bool nested = false; // a group's page rather than the stage's own conditions
    bool embedded = false; // inside another form, without margins or the empty hint
    StageRefresh refresh;
};

// The children of one condition group (objectName "filter_widget"): the AND/OR row
// ("filter_op_and", "filter_op_or") from two children on, then per child a leaf tile
// ("condition_<i>") or a group card ("condition_group_<i>"), each with its delete icon
// ("condition_delete_<i>"), or the hint "filter_hint". It edits `group` in place, which
// `owner` keeps alive; a leaf is edited on a copy put back at its index, a group on a
// nested page over the same object.
class FilterWidget : public QWidget {
    Q_OBJECT
public:
    FilterWidget(std::shared_ptr<void> owner, FilterCondition *group, StageContext ctx,
        FilterWidgetOptions options, QWidget *parent = nullptr);

    FilterCondition *group() const { return m_group; }
    bool nested() const { return m_nested; }
    bool embedded() const { return m_embedded; }

public Q_SLOTS:
    // Re-reads the group: the operator row and the entries.
    void resync();

private:
    QWidget *leafEntry(size_t index);
    QWidget *groupEntry(size_t index);
    void editLeaf(size_t index);
    void openGroup(size_t index);
    void remove(size_t index);

    std::shared_ptr<void> m_owner;
    FilterCondition *m_group;
    StageContext m_ctx;
    bool m_nested;
    bool m_embedded;
    StageRefresh m_refresh;
    QWidget *m_opRow = nullptr;
    QRadioButton *m_and = nullptr;
    QRadioButton *m_or = nullptr;
    QVBoxLayout *m_entries = nullptr;
    QLabel *m_hint = nullptr;
};

// The filter stage's settings editor and its actions "Add condition" and "Add condition
// group".
StageEditor filterStageEditor();

} // namespace plenwick
