#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/sort_config.h"
#include "ui/editor/stage_editors.h"

#include <QWidget>
#include <memory>

class QLabel;

namespace plenwick {

class FlowLayout;

// The keys of a sort stage (objectName "sort_widget") as cards flowing in rows: per key a
// tile "sort_key_<i>" with its delete icon "sort_key_delete_<i>", or the hint "sort_hint".
// A key is edited on a copy put back at its index.
class SortWidget : public QWidget {
    Q_OBJECT
public:
    SortWidget(std::shared_ptr<SortConfig> config, StageContext ctx, StageRefresh refresh,
        QWidget *parent = nullptr);

public Q_SLOTS:
    void resync();

private:
    void edit(size_t index);
    void remove(size_t index);

    std::shared_ptr<SortConfig> m_config;
    StageContext m_ctx;
    StageRefresh m_refresh;
    QWidget *m_cards = nullptr;
    FlowLayout *m_flow = nullptr;
    QLabel *m_hint = nullptr;
};

// The sort stage's settings editor and its action "Add condition".
StageEditor sortStageEditor();

} // namespace plenwick
