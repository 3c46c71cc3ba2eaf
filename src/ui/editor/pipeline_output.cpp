/*
 * Shows the pipeline's outputs as rows and stores what is edited or deleted there. Tile i stands
 * for exports[i]: syncRows adds or removes rows only at the end and then rewrites the text of the
 * rest, so the index captured by a tile's connections stays true. A tap leads through openOutput
 * or deleteOutput to storeThenNotify, which awaits the store and then calls onChanged. The rows
 * themselves change only when syncRows runs, so the owner has to call sync after a change.
 */
#include "ui/editor/pipeline_output.h"

#include "ui/editor/export_config_page.h"
#include "ui/editor/store_change.h"
#include "ui/editor/tab_rows.h"
#include "ui/kit/buttons.h"
#include "ui/kit/divider.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/theme.h"
#include "ui/models/export_display_name.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Room under the last output for the narrow layout's floating add button.
constexpr int floatingRoom = 60;

// Stores a change, then tells the editor; the parameters live in this frame while the
// store answers.
QCoro::Task<void> storeThenNotify(QPointer<QWidget> context, ServicePack *pack,
    std::shared_ptr<PipelineDetail> detail, std::function<void()> change,
    std::function<void()> onChanged)
{
    // An exception from the store skips the notification. An empty onChanged is allowed here and
    // just ends the flow.
    co_await storeChange(context, *pack, detail, change);
    if (onChanged)
        onChanged();
}

} // namespace

PipelineOutput::PipelineOutput(std::shared_ptr<PipelineDetail> detail, ServicePack &servicePack,
    StageContext ctx, std::function<void()> onChanged, QWidget *parent) :
    QWidget(parent),
    m_detail(std::move(detail)), m_servicePack(servicePack), m_ctx(std::move(ctx)),
    m_onChanged(std::move(onChanged))
{
    setObjectName(u"pipeline_output"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const TabRows tabRows = addTabRows(this, column, u"output"_s);
    m_empty = tabRows.empty;
    m_scroll = tabRows.scroll;
    m_rowsLayout = tabRows.rows;
    // Needs the three pointers set above, which syncRows uses without a test.
    syncRows();
}

void PipelineOutput::sync(StageContext ctx)
{
    m_ctx = std::move(ctx);
    syncRows();
}

void PipelineOutput::syncRows()
{
    const std::vector<ExportConfig> &exports = m_detail->exports;
    m_empty->setText(m_ctx.wide ? QString() : u"Tap + to add a new output"_s);
    m_empty->setVisible(exports.empty());
    m_scroll->setVisible(!exports.empty());

    // Each row is a tile followed by its divider; rows past the outputs go.
    while (m_rows.size() > exports.size()) {
        // Removed from the back whichever output was deleted. With three outputs and the first one
        // erased, the third tile goes, and the loop at the end gives the first two the texts of
        // the outputs now at 0 and 1.
        ListTile *tile = m_rows.back();
        const int at = m_rowsLayout->indexOf(tile);
        // takeAt hands the layout item over, so both the divider and its item are deleted here.
        // The tile needs only its own delete, as a layout drops the item of a widget that is
        // destroyed. The divider has to go first, because its place is counted from the tile's.
        if (QLayoutItem *line = m_rowsLayout->takeAt(at + 1)) {
            delete line->widget();
            delete line;
        }
        delete tile;
        m_rows.pop_back();
    }
    while (m_rows.size() < exports.size()) {
        const int index = int(m_rows.size());
        auto *remove = makeIconButton(u"delete_output"_s, u"delete"_s, u"Delete"_s);
        auto *tile = new ListTile(QString(), QString(), nullptr, remove);
        connect(tile, &ListTile::clicked, this, [this, index] { openOutput(index); });
        connect(remove, &QToolButton::clicked, this, [this, index] { deleteOutput(index); });
        // The layout's last item stays last, so new rows go in front of it. With one row the items
        // are tile, divider and spacer, count() is 3, and the new tile goes to 2 and its divider
        // to 3.
        const int at = m_rowsLayout->count() - 1;
        m_rowsLayout->insertWidget(at, tile);
        m_rowsLayout->insertWidget(at + 1, makeDivider());
        m_rows.push_back(tile);
    }

    // The name has the form #rrggbb, which the style sheet below takes. It is read at each sync,
    // so a changed colour scheme shows from the next one on.
    const QString red = QColor::fromRgba(currentColorScheme().error).name();
    for (size_t i = 0; i < exports.size(); ++i) {
        ExportConfig output = exports[i];
        const bool valid = output.valid(m_ctx);
        const QString name
            = displayName(output, nameFormulaColumns(output, m_ctx), m_ctx.variables);
        ListTile *tile = m_rows[i];
        tile->setObjectName(u"output_row_"_s + QString::number(i));
        tile->setTitle(name);
        tile->setSubtitle(u"source table: "_s + sourceTableLabel(exports[i].table));
        tile->setAccessibleName(name);
        tile->setProperty("invalid", !valid);
        // The empty style sheet matters as much as the red one: tiles are reused, and without it a
        // title would stay red after its output became valid or another output moved into its
        // place.
        if (auto *title = tile->findChild<QLabel *>(u"tile_title"_s))
            title->setStyleSheet(valid ? QString() : u"color: %1;"_s.arg(red));
    }
    auto *bottom = m_rowsLayout->itemAt(m_rowsLayout->count() - 1);
    if (bottom && bottom->spacerItem())
        bottom->spacerItem()->changeSize(
            0, floatingRoom, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_rowsLayout->invalidate();
}

void PipelineOutput::openOutput(int index)
{
    if (index < 0 || index >= int(m_detail->exports.size()))
        return;
    const auto detail = m_detail;
    ServicePack *pack = &m_servicePack;
    const auto onChanged = m_onChanged;
    // Runs when the settings page saves, perhaps after the tab has gone, so it captures no member.
    // The list may have shrunk by then, hence the second bounds test; past the end, nothing is
    // replaced, yet the store and onChanged still run.
    const ExportSave save = [detail, pack, onChanged, index](QWidget *page, ExportConfig output) {
        return storeThenNotify(
            page, pack, detail,
            [detail, output, index] {
                if (index < int(detail->exports.size()))
                    detail->exports[size_t(index)] = output;
            },
            onChanged);
    };
    startDetached(
        openExportSettings(this, m_ctx.wide, m_ctx, m_detail->exports[size_t(index)], save),
        showFailureOn(this));
}

// The bounds test sits inside the change, where it sees the list as it is at that moment. Of two
// quick taps on the second of two outputs, the first leaves one output, and the second then fails
// 1 < 1 and erases nothing.
void PipelineOutput::deleteOutput(int index)
{
    const auto detail = m_detail;
    startDetached(storeThenNotify(
                      this, &m_servicePack, detail,
                      [detail, index] {
                          if (index < int(detail->exports.size()))
                              detail->exports.erase(detail->exports.begin() + index);
                      },
                      m_onChanged),
        showFailureOn(this));
}

} // namespace plenwick
