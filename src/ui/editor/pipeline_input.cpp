/*
 * Builds the tab for a pipeline's input and carries its edits to the store. The constructor lays
 * out the widgets and fills the list once; from then on syncRows rereads m_detail and brings the
 * switch, the empty hint and the rows up to date. A tap goes the other way: a row's connection
 * calls editEntry or deleteEntry with the entry's id, the change is wrapped in a function, and
 * storeThenNotify awaits storeChange with it before onChanged runs. The wrapped changes capture
 * the shared detail and an id, not the tab or an iterator, because the list can change while a
 * flow is waiting.
 */
#include "ui/editor/pipeline_input.h"

#include "ui/editor/column_edit_sheet.h"
#include "ui/editor/store_change.h"
#include "ui/editor/tab_rows.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/buttons.h"
#include "ui/kit/divider.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick::pages {

namespace {

// Room under the last column for the narrow layout's floating add button.
constexpr int floatingRoom = 60;

// Looks the label up in the same table each time, first match wins. A type without an entry gives
// a null string, so its row has an empty subtitle.
QString typeName(ColumnType type)
{
    for (const ColumnTypeEntry &entry : columnTypeEntries()) {
        if (entry.value == type)
            return entry.label;
    }
    return {};
}

// Null entries are skipped, not matched. An id that is not in the list gives end(), so callers
// must compare before they dereference; the iterator is good only until the list next changes.
ColumnList::iterator findId(ColumnList &list, const QString &id)
{
    return std::find_if(list.begin(), list.end(),
        [&id](const ColumnPtr &column) { return column && column->id == id; });
}

// Stores a change, then tells the editor. Its parameters live in its own frame: a lambda's
// captures would go with the lambda while the store answers.
QCoro::Task<void> storeThenNotify(QPointer<QWidget> context, ServicePack *pack,
    std::shared_ptr<PipelineDetail> detail, std::function<void()> change,
    std::function<void()> onChanged)
{
    // If the store throws, the exception leaves here and onChanged is not called. onChanged is
    // called without a test, so it has to hold a function. pack is a bare pointer: the ServicePack
    // must outlive the wait.
    co_await storeChange(context, *pack, detail, change);
    onChanged();
}

} // namespace

QString keepUnmappedHelpText()
{
    const QStringList paragraphs = {
        u"Automatically include unmapped columns in your output files when you run the "
        "pipeline. This allows you to:"_s,
        u"- Focus on data processing logic: By ignoring unused columns, you can concentrate on "
        "the core transformations happening within your pipeline."_s,
        u"- Build generic pipelines: This functionality makes it easier to create pipelines "
        "that only require essential input columns.\nFor example, imagine a pipeline that "
        "sorts and retrieves the top 10 records in each group. You'd only need two generic "
        "input columns: \"sort_by\" and \"group_by.\" Simply map these to the corresponding "
        "columns in your input file when running the pipeline."_s,
        u"Important note:"_s,
        u"- Unmapped columns are only included in output files. They will not be displayed in "
        "stage test results because the stage test reflects Plenwick's internal data "
        "structure, not the final formatted output."_s,
        u"- Keep in mind that unmapped columns will be dropped entirely if your pipeline "
        "includes a group-aggregation stage. This is because aggregation operations generate "
        "new columns and replace old ones entirely. "_s,
    };
    return paragraphs.join(u"\n\n"_s);
}

PipelineInput::PipelineInput(std::shared_ptr<PipelineDetail> detail, ServicePack &servicePack,
    std::function<void()> onChanged, StageContext ctx, QWidget *parent) :
    QWidget(parent),
    m_detail(std::move(detail)), m_servicePack(servicePack), m_onChanged(std::move(onChanged)),
    m_ctx(std::move(ctx))
{
    setObjectName(u"pipeline_input"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    auto *title = new QLabel(u"Keep Unmapped Columns"_s, this);
    header->addWidget(title);
    auto *help = new QToolButton(this);
    help->setObjectName(u"keep_unmapped_help"_s);
    help->setText(u"?"_s);
    help->setToolTip(u"Help"_s);
    help->setAccessibleName(u"Help"_s);
    help->setAutoRaise(true);
    header->addWidget(help);
    header->addStretch(1);
    m_keepUnmapped = new SwitchButton(this);
    m_keepUnmapped->setObjectName(u"keep_unmapped"_s);
    m_keepUnmapped->setAccessibleName(u"Keep Unmapped Columns"_s);
    m_keepUnmapped->setCheckable(true);
    header->addWidget(m_keepUnmapped);
    column->addLayout(header);
    connect(help, &QToolButton::clicked, this, &PipelineInput::openHelp);
    connect(m_keepUnmapped, &QAbstractButton::toggled, this, &PipelineInput::setKeepUnmapped);

    m_segments = new SegmentedButton({ u"Columns"_s, u"Variables"_s }, this);
    m_segments->setObjectName(u"input_mode"_s);
    // Set before currentChanged is connected, so choosing the first segment cannot reach the
    // handler below while the row widgets are still missing. The segment index and the Mode value
    // are the same number, hence the casts both ways.
    m_segments->setCurrentIndex(int(Mode::columns));
    column->addWidget(m_segments, 0, Qt::AlignHCenter);
    connect(m_segments, &SegmentedButton::currentChanged, this, [this](int index) {
        m_mode = Mode(index);
        // The rows of the other list call that list's flows.
        for (Row &row : m_rows)
            delete row.tile;
        // Cleared before syncRows, which reads the old rows by id and would otherwise work on
        // tiles that are already deleted. With no rows left, it makes new ones for the list now
        // shown.
        m_rows.clear();
        syncRows();
    });

    column->addWidget(makeDivider(this));

    const TabRows tabRows = addTabRows(this, column, u"input"_s);
    m_empty = tabRows.empty;
    m_scroll = tabRows.scroll;
    m_rowsLayout = tabRows.rows;
    // Last in the constructor: syncRows uses the switch and the three widgets taken from tabRows
    // without testing them.
    syncRows();
}

void PipelineInput::sync(StageContext ctx)
{
    m_ctx = std::move(ctx);
    syncRows();
}

void PipelineInput::syncRows()
{
    {
        // The switch's toggled signal is connected to setKeepUnmapped, which stores the pipeline.
        // Without the blocker, showing a value that was changed elsewhere would start another
        // store and another onChanged, which may lead back here.
        const QSignalBlocker blocker(m_keepUnmapped);
        m_keepUnmapped->setChecked(m_detail->input.keepUnmapped);
    }
    // The hint depends on both lists, not just the shown one. With no columns but two variables,
    // the Columns segment shows an empty scroll area and no hint.
    const bool empty = m_detail->input.columns.empty() && m_detail->input.variables.empty();
    m_empty->setText(m_ctx.wide ? QString() : u"Tap + to add a new column/variable"_s);
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);

    const ColumnList &entries
        = m_mode == Mode::variables ? m_detail->input.variables : m_detail->input.columns;
    // Rows whose entry is gone go; the others are moved into the list's order and updated.
    std::vector<Row> kept;
    for (Row &row : m_rows) {
        const bool present = std::any_of(entries.begin(), entries.end(),
            [&row](const ColumnPtr &entry) { return entry->id == row.id; });
        if (present)
            kept.push_back(row);
        else
            delete row.tile;
    }
    // Built in the order of the entries, so a reordered list keeps its tiles and only their places
    // change. An id not found among the kept rows gets a new tile.
    std::vector<Row> ordered;
    for (const ColumnPtr &entry : entries) {
        auto found = std::find_if(
            kept.begin(), kept.end(), [&entry](const Row &row) { return row.id == entry->id; });
        Row row;
        if (found != kept.end()) {
            row = *found;
        } else {
            auto *remove = makeIconButton(u"delete_entry"_s, u"delete"_s, u"Delete"_s);
            row.id = entry->id;
            row.tile = new ListTile(entry->name, typeName(entry->type), nullptr, remove);
            // The connections hold the id and the kind of list by value. They stay right when the
            // entry moves or its ColumnPtr is replaced by an edit, which a captured position or
            // pointer would not.
            const QString id = entry->id;
            const bool variable = m_mode == Mode::variables;
            connect(row.tile, &ListTile::clicked, this,
                [this, id, variable] { editEntry(id, variable); });
            connect(remove, &QToolButton::clicked, this,
                [this, id, variable] { deleteEntry(id, variable); });
        }
        row.tile->setObjectName(u"input_row_"_s + entry->id);
        row.tile->setTitle(entry->name);
        row.tile->setSubtitle(typeName(entry->type));
        row.tile->setAccessibleName(entry->name);
        ordered.push_back(row);
    }
    // Inserting a widget that the layout already holds moves it, since Qt takes it out of its old
    // place first. With tiles A, B, C and the order C, A, B, the first step puts C at 0 and gives
    // C, A, B; the other two steps leave that as it is. The rows thus fill places 0 to n-1 and
    // whatever else the layout holds stays behind them.
    for (size_t i = 0; i < ordered.size(); ++i)
        m_rowsLayout->insertWidget(int(i), ordered[i].tile);
    m_rows = std::move(ordered);
    // The item after the last row is resized only if it is a spacer. Columns keep 60 pixels free
    // at the end, variables 0. A spacer changed inside a layout has no effect until the layout is
    // invalidated, which the last line does.
    auto *bottom = m_rowsLayout->itemAt(m_rowsLayout->count() - 1);
    if (bottom && bottom->spacerItem())
        bottom->spacerItem()->changeSize(0, m_mode == Mode::variables ? 0 : floatingRoom,
            QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_rowsLayout->invalidate();
}

void PipelineInput::openHelp()
{
    const SheetBuilder builder = [](QWidget *, const Refresh &) {
        auto *text = new QLabel(keepUnmappedHelpText());
        text->setObjectName(u"keep_unmapped_help_text"_s);
        text->setWordWrap(true);
        // Plain text keeps the blank lines between paragraphs and the line break inside one; read
        // as rich text they would collapse into spaces.
        text->setTextFormat(Qt::PlainText);
        return text;
    };
    SheetOptions options;
    options.width = 450;
    options.maxHeight = 600;
    options.isScrollControlled = true;
    options.expand = false;
    options.saveText = QString();
    startDetached(showAdaptiveBottomSheet(builder, this, m_ctx.wide, std::move(options)),
        showFailureOn(this));
}

void PipelineInput::setKeepUnmapped(bool on)
{
    // A local copy of the shared pointer, so the change holds the pipeline itself and does not
    // need the tab to be alive when it runs.
    const auto detail = m_detail;
    startDetached(storeThenNotify(
                      this, &m_servicePack, detail,
                      [detail, on] { detail->input.keepUnmapped = on; }, m_onChanged),
        showFailureOn(this));
}

void PipelineInput::editEntry(const QString &id, bool variable)
{
    ColumnList &list = variable ? m_detail->input.variables : m_detail->input.columns;
    const auto found = findId(list, id);
    // The row can be older than the list; an id that is gone opens nothing.
    if (found == list.end())
        return;
    // The dialog gets a copy, so typing in it does not touch the pipeline and leaving without a
    // save needs no undo. A variable's copy is put together from its name, type, id and options; a
    // column's comes from clone().
    std::shared_ptr<TableColumn> copy;
    if (variable) {
        copy = std::make_shared<TableColumn>((*found)->name, (*found)->type, (*found)->id);
        copy->options = (*found)->options;
    } else {
        copy = std::make_shared<TableColumn>((*found)->clone());
    }
    const auto detail = m_detail;
    ServicePack *pack = &m_servicePack;
    const auto onChanged = m_onChanged;
    // May run long after this method has returned, so it owns all it needs and leaves out the tab.
    // The context for the store is the widget handed over at the save, not this one.
    const ColumnSave save = [detail, pack, onChanged, copy, id, variable](QWidget *context) {
        return storeThenNotify(
            context, pack, detail,
            [detail, copy, id, variable] {
                ColumnList &entries = variable ? detail->input.variables : detail->input.columns;
                // Searched again at the save, since the iterator found above may no longer hold.
                // The list's pointer is replaced, not the old column's fields, so a holder of the
                // old pointer still sees the old values. If the entry has gone meanwhile, nothing
                // is put in, but the store and onChanged still follow.
                const auto at = findId(entries, id);
                if (at != entries.end())
                    *at = copy;
            },
            onChanged);
    };
    showEditDialog(this, m_ctx, copy, variable ? EditKind::variable : EditKind::column, save);
}

// Starts the delete without asking. The id refers to the string inside the row's own connection,
// which goes with the row, so the change below takes its own copy. An id that is no longer there
// leaves the list as it is.
void PipelineInput::deleteEntry(const QString &id, bool variable)
{
    const auto detail = m_detail;
    startDetached(storeThenNotify(
                      this, &m_servicePack, detail,
                      [detail, id, variable] {
                          ColumnList &entries
                              = variable ? detail->input.variables : detail->input.columns;
                          const auto at = findId(entries, id);
                          if (at != entries.end())
                              entries.erase(at);
                      },
                      m_onChanged),
        showFailureOn(this));
}

} // namespace plenwick::pages
