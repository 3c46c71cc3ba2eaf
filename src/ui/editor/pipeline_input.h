#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/stage_context.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace plenwick {

class ListTile;
class SegmentedButton;
class ServicePack;
class SwitchButton;

namespace pages {

// The Input tab: "Keep Unmapped Columns", the input columns or the variables, and their
// edit and delete flows, each stored and followed by onChanged. It keeps only the shown
// list; the rest is read from the pipeline at every sync, rows matched by column id.
class PipelineInput : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode)
public:
    PipelineInput(std::shared_ptr<PipelineDetail> detail, ServicePack &servicePack,
        std::function<void()> onChanged, StageContext ctx, QWidget *parent = nullptr);

    // "columns" or "variables".
    QString mode() const
    {
        return m_mode == Mode::variables ? QStringLiteral("variables") : QStringLiteral("columns");
    }
    // The editor's refresh: the same rows show the pipeline as it is now.
    void sync(StageContext ctx);

private:
    // The segments of the list shown, in their order.
    enum class Mode { columns, variables };

    struct Row {
        QString id;
        ListTile *tile = nullptr;
    };

    void openHelp();
    void setKeepUnmapped(bool on);
    void editEntry(const QString &id, bool variable);
    void deleteEntry(const QString &id, bool variable);
    void syncRows();

    std::shared_ptr<PipelineDetail> m_detail;
    ServicePack &m_servicePack;
    std::function<void()> m_onChanged;
    StageContext m_ctx;
    Mode m_mode = Mode::columns;

    SwitchButton *m_keepUnmapped = nullptr;
    SegmentedButton *m_segments = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
};

// The help sheet's text, six paragraphs one blank line apart.
QString keepUnmappedHelpText();

} // namespace pages
} // namespace plenwick
