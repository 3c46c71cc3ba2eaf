#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/group_config.h"
#include "ui/editor/stage_editors.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace plenwick {

class OutlinedTextField;

// A group stage's settings (objectName "group_widget"): the mode row ("group_mode_text",
// "group_mode_change"), "Limit" ("group_limit") in topn and "Expand count"
// ("group_expand_count") in expand, the group columns ("group_column_<i>", delete
// "group_column_delete_<i>") or the hint "group_columns_hint", and outside topn the
// aggregations ("aggregation_<i>", delete "aggregation_delete_<i>").
class GroupWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxDigits = 9; // so a count always parses

    GroupWidget(std::shared_ptr<GroupConfig> config, StageContext ctx, StageRefresh refresh,
        QWidget *parent = nullptr);

public Q_SLOTS:
    void resync();

protected:
    // A click on the background takes the keyboard from the count fields.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void changeMode();
    void editAggregationAt(size_t index);
    QWidget *tile(const QString &key, const QString &title, const QString &subtitle, bool titleRed,
        bool subtitleRed, std::function<void()> onDelete, std::function<void()> onTap);

    std::shared_ptr<GroupConfig> m_config;
    StageContext m_ctx;
    StageRefresh m_refresh;
    QLabel *m_modeText = nullptr;
    OutlinedTextField *m_limit = nullptr;
    OutlinedTextField *m_expandCount = nullptr;
    QLabel *m_columnsHeading = nullptr;
    QVBoxLayout *m_columns = nullptr;
    QLabel *m_columnsHint = nullptr;
    QLabel *m_aggsHeading = nullptr;
    QVBoxLayout *m_aggs = nullptr;
};

// Offers the context's columns that are not group columns yet; a pick appends its id to
// `byColumns`, then calls onPicked. Returns once the list is shown.
void pickGroupColumn(QWidget *context, const StageContext &ctx, std::shared_ptr<GroupConfig> config,
    std::function<void()> onPicked);

// The group stage's settings editor and its actions: "Add group column", and in
// aggregation mode "Add aggregation".
StageEditor groupStageEditor();

} // namespace plenwick
