/*
 * Runs the actions a user picks for one listed pipeline and shows their dialogs. A tile of the
 * actions sheet starts an operation on the page below, and the wide list or the shared page can
 * call the operations directly. The shared detail carries a change to the other holders: rename
 * and edit alter it in place and then ask the list to redraw. Store calls follow one pattern: a
 * loader covers the wait, a caught error is carried out as text, and the dialog follows once the
 * loader is gone. The coroutines hold the operator by shared pointer and their widget by QPointer,
 * since either could go during a wait.
 */
#include "ui/shell/pipeline_operator.h"

#include "pipeline/io/empty_processor.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/pipeline_update_queue.h"
#include "pipeline/services/service_pack.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/alert_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/pressable_tile.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/pipeline_actions_model.h"
#include "ui/models/run_route.h"
#include "ui/run/build_rows.h"
#include "ui/run/empty_loader.h"
#include "ui/run/file_loader.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_picker.h"
#include "ui/run/variable_input.h"
#include "ui/shell/edit_name.h"
#include "ui/shell/share_link_config.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int iconSize = 24;
constexpr int shareFormHeight = 230;
constexpr int shareLinkFormWidth = 500;
// The fixed width gives the word-wrapped explanation below the code a definite line length.
constexpr int shareCodeDialogWidth = 300;

// Shows a failure the store did not show itself; an empty text follows its own dialog.
QCoro::Task<void> report(QPointer<QWidget> page, QString text)
{
    // The page may have been destroyed while a call was pending; the pointer then reads null and
    // the text is dropped.
    if (page && !text.isEmpty())
        co_await showError(page, text);
}

// The bytes of what() are read as UTF-8, so text outside ASCII survives. An error without text
// gives an empty string, for which report opens nothing.
QString textOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QRgb colourOf(TileLook look)
{
    const ColorScheme &scheme = currentColorScheme();
    switch (look) {
    case TileLook::muted:
        return scheme.outline;
    case TileLook::danger:
        return scheme.error;
    // Leaves the switch for the final return, so a look without a case of its own is drawn in
    // onSurface too.
    case TileLook::normal:
        break;
    }
    return scheme.onSurface;
}

// A tile of the actions sheet; Enter and Space act like a tap.
class ActionTileWidget : public PressableTile {
public:
    ActionTileWidget(const ActionTile &tile, QLabel *icon) : PressableTile(tile.text, {}, icon)
    {
        setObjectName(tile.key);
        setEnabled(tile.enabled);
        // Indexed by the numeric value of TileLook: the order here must follow the enum's, and a
        // new look needs a name here as well.
        static constexpr const char *looks[] = { "normal", "muted", "danger" };
        setProperty("look", QString::fromLatin1(looks[int(tile.look)]));
        // The title is looked up by its object name; if the base tile has no label of that name,
        // the colour is simply not applied.
        if (auto *title = findChild<QLabel *>(u"tile_title"_s))
            title->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(colourOf(tile.look)).name()));
    }
};

QLabel *iconLabel(const ActionTile &tile)
{
    auto *label = new QLabel;
    label->setObjectName(u"tile_icon"_s);
    // A pixmap does not tell which icon it was drawn from, so the name stays readable on the
    // widget.
    label->setProperty("icon", tile.icon);
    label->setPixmap(
        kitIcon(tile.icon, QColor::fromRgba(colourOf(tile.look))).pixmap(iconSize, iconSize));
    label->setFixedSize(iconSize, iconSize);
    return label;
}

// Returns the block with the button above its note, and hands the button out through the last
// parameter because the caller connects it. The block is the button's parent, so the caller must
// not delete it.
QWidget *shareChoice(const QString &label, const QString &key, const QString &note, QWidget *parent,
    QPushButton **button)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    *button = makeButton(label, ButtonVariant::filled, block);
    (*button)->setObjectName(key);
    auto *text = new QLabel(note, block);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setPointSizeF(font.pointSizeF() * smallTextScale);
    text->setFont(font);
    text->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().outline).name()));
    column->addWidget(*button);
    column->addWidget(text);
    return block;
}

QWidget *shareCodeContent(const QString &code)
{
    auto *content = new QWidget;
    content->setObjectName(u"share_code_content"_s);
    content->setFixedWidth(shareCodeDialogWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new QLabel(u"Your share code is:"_s, content));
    auto *codeLabel = plainLabel(code, content);
    codeLabel->setObjectName(u"share_code_text"_s);
    // The code can be marked and copied, which a plain QLabel does not allow by default.
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = codeLabel->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 2);
    codeLabel->setFont(font);
    column->addWidget(codeLabel);
    auto *how = new QLabel(content);
    how->setObjectName(u"share_code_how"_s);
    how->setWordWrap(true);
    how->setTextFormat(Qt::RichText);
    // The label is rich text, so the code is escaped before it is inserted: a code "a<b" goes in
    // as "a&lt;b" and is shown as typed instead of being read as a tag.
    how->setText(
        u"Your code will expire in 30 minutes. To use this code please enter "
        "<b>@%1 </b>as pipeline name when creating new pipeline."_s.arg(code.toHtmlEscaped()));
    column->addWidget(how);
    return content;
}

} // namespace

// The private constructor is out of reach for std::make_shared, hence the plain new. Going through
// here also puts the operator under a shared_ptr before a method runs; without that,
// shared_from_this throws std::bad_weak_ptr.
std::shared_ptr<PipelineOperator> PipelineOperator::create(Config config)
{
    return std::shared_ptr<PipelineOperator>(new PipelineOperator(std::move(config)));
}

// The pack is dereferenced at once and kept as a reference, so it must not be null and has to
// outlive the operator. The parent page is held weakly and may go earlier.
PipelineOperator::PipelineOperator(Config config) :
    m_detail(std::move(config.detail)), m_valid(config.valid), m_pack(*config.pack),
    m_refresh(std::move(config.refresh)), m_wide(config.wide),
    m_parentContext(config.parentContext), m_pageContext(std::move(config.pageContext))
{
    // A caller that brings no page context gets one made for the parent page.
    if (!m_pageContext)
        m_pageContext = pageContextFor(config.parentContext, *config.pack);
}

// The callback may be empty: the shared-pipeline page has no list to redraw and passes none.
void PipelineOperator::refreshList() const
{
    if (m_refresh)
        m_refresh();
}

// Builds the tiles from the validity and sign-in state at this moment. A later setValid or sign-in
// does not change a sheet that is already open; it shows in the next one.
QWidget *PipelineOperator::makeActionsSheet()
{
    auto *sheet = new QWidget;
    sheet->setObjectName(u"pipeline_actions"_s);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    // The connection of every tile holds this pointer, so the operator lives at least as long as
    // the sheet, even if the list drops it meanwhile.
    const auto self = shared_from_this();
    for (const ActionTile &tile :
        pipelineActionTiles({ .valid = m_valid, .signedIn = m_pack.loggedIn() })) {
        auto *widget = new ActionTileWidget(tile, iconLabel(tile));
        column->addWidget(widget);
        // The lambda needs its own copy: the tile belongs to a list that is gone when the loop
        // ends, long before a click.
        const QString key = tile.key;
        QObject::connect(widget, &ListTile::clicked, sheet, [self, sheet, key] {
            QWidget *parent = self->m_parentContext;
            // Handled before the check of the parent page, because deletion works on the sheet
            // itself and can go on without that page.
            if (key == u"delete_button"_s) {
                // Runs while the sheet is still open; the operation closes it afterwards.
                startDetached(self->deletePipeline(sheet), showFailureOn(sheet));
                return;
            }
            // From here on the page below is the context. The sheet is going away, so nothing may
            // be opened on it or report its failures there.
            closeRoute(sheet);
            if (!parent)
                return;
            if (key == u"run_button"_s) {
                // Holds the operator until the picker has delivered its input. The picked name is
                // not needed, so that parameter stays unnamed.
                const OnPicked onPicked = [self](QWidget *context, QString,
                                              std::shared_ptr<ProcessorService> processor) {
                    return self->run(context, std::move(processor));
                };
                startDetached(selectRun(parent, self->m_pack,
                                  { .wide = self->m_wide, .allowEmpty = true }, onPicked),
                    showFailureOn(parent));
            } else if (key == u"edit_button"_s) {
                // Started without startDetached because edit is no coroutine; it detaches its own
                // work.
                self->edit(parent);
            } else if (key == u"rename_button"_s) {
                startDetached(self->rename(parent), showFailureOn(parent));
            } else if (key == u"share_button"_s) {
                startDetached(self->share(parent), showFailureOn(parent));
            }
        });
    }
    column->addStretch(1);
    return sheet;
}

// The processor is the input already picked. Settings come from the store first, and the loader
// page is chosen by whether that input is the empty table.
QCoro::Task<void> PipelineOperator::run(
    QWidget *context, std::shared_ptr<ProcessorService> processor)
{
    const auto keep = shared_from_this();
    QPointer<QWidget> page(context);
    const auto store = m_pack.sharedPipelineService();
    std::optional<RuntimeConfig> config;
    QString failure;
    try {
        // Declared inside the try block, so the loader is gone on success and on a throw alike
        // before an error dialog or the next page opens.
        LoaderGuard loader(page);
        config = co_await store->getRuntime(*m_pageContext, m_detail->id);
    } catch (const std::exception &error) {
        failure = textOf(error);
    }
    // A catch handler cannot contain co_await, so the error is shown here, recognised by the
    // settings that never arrived.
    if (!config) {
        co_await report(page, failure);
        co_return;
    }
    // The user may have closed the page while the settings were loading; there is then nothing to
    // push onto.
    if (!page)
        co_return;
    // Must come before the processor is moved into the wizard; afterwards the pointer is null and
    // the cast would report a file input.
    const bool emptyTable = dynamic_cast<EmptyProcessorService *>(processor.get()) != nullptr;
    RunWizard wizard { *m_detail, std::make_shared<RuntimeConfig>(std::move(*config)),
        std::move(processor), &m_pack, m_wide };
    // The cast gives both branches one type; the conditional operator finds no common type for
    // pointers to two sibling classes.
    QWidget *loader = ownRunStart(emptyTable) == RunStart::emptyLoader
        ? static_cast<QWidget *>(new EmptyLoader(std::move(wizard)))
        : new FileLoader(std::move(wizard));
    // Not awaited: the wizard goes on from the loader's own "Next".
    startDetached(pushWidget(page, m_wide, loader), showFailureOn(page));
}

// Works out the first page from the pipeline, the given settings and the input. Three outcomes
// push a page and return, one does nothing, and the run dialog needs its rows built first.
QCoro::Task<void> PipelineOperator::runWith(QWidget *context, std::shared_ptr<RuntimeConfig> config,
    std::shared_ptr<ProcessorService> processor)
{
    const auto keep = shared_from_this();
    QPointer<QWidget> page(context);
    const bool emptyTable = dynamic_cast<EmptyProcessorService *>(processor.get()) != nullptr;
    const RunStart start = sharedRunStart(*m_detail, *config, emptyTable);
    // Settings and processor are copied in, not moved, because the run dialog path below still
    // uses both.
    RunWizard wizard { *m_detail, config, processor, &m_pack, m_wide };
    switch (start) {
    case RunStart::nothing:
        co_return;
    case RunStart::emptyLoader:
        startDetached(
            pushWidget(page, m_wide, new EmptyLoader(std::move(wizard))), showFailureOn(page));
        co_return;
    case RunStart::fileLoader:
        startDetached(
            pushWidget(page, m_wide, new FileLoader(std::move(wizard))), showFailureOn(page));
        co_return;
    case RunStart::variableInput:
        startDetached(
            pushWidget(page, m_wide, makeVariableInput(std::move(wizard))), showFailureOn(page));
        co_return;
    case RunStart::runDialog:
        break;
    }
    BuiltRows built;
    {
        // The inner block ends the loader before the error or the run dialog appears.
        LoaderGuard loader(page);
        built = co_await buildRows(processor, *m_detail, config);
    }
    // A failure is part of the result here. An exception from buildRows is not caught and passes
    // to the awaiting caller.
    if (built.failure) {
        co_await report(page, *built.failure);
        co_return;
    }
    if (!page)
        co_return;
    startDetached(openRunDialog(page, *m_detail, config, std::move(built.rows), m_pack, m_wide),
        showFailureOn(page));
}

void PipelineOperator::edit(QWidget *context)
{
    // The lambda captures nothing and takes its state as parameters: those are copied into the
    // coroutine's frame, while captures would die with the lambda object when edit returns, with
    // the editor still open.
    const auto open
        = [](std::shared_ptr<PipelineOperator> self, QPointer<QWidget> page) -> QCoro::Task<void> {
        // The editor changes the listed pipeline itself.
        co_await openPipelineEditor(page, self->m_pack, self->m_detail);
        // Runs once the editor has closed, whether or not something was changed in it.
        self->refreshList();
    };
    startDetached(open(shared_from_this(), context), showFailureOn(context));
}

// The sheet's Save changes the shared detail in memory; the store call comes after the sheet has
// closed, and its failure undoes the change.
QCoro::Task<void> PipelineOperator::rename(QWidget *context)
{
    const auto keep = shared_from_this();
    QPointer<QWidget> page(context);
    const std::shared_ptr<PipelineDetail> detail = m_detail;
    const NameSave onSave
        = [keep, detail](QString name, QString description, bool) -> QCoro::Task<SaveResult> {
        detail->name = name;
        detail->description = description;
        co_return SaveResult::close;
    };
    // Both texts are copied before the sheet opens, because Save overwrites them in the shared
    // object. If "A" becomes "B" and the store refuses, "A" is put back; other fields of the
    // detail are left alone.
    const QString storedName = detail->name;
    const QString storedDescription = detail->description;
    // Named, not a braced temporary in the co_await: GCC 12 mishandles such a
    // temporary holding strings, and the heap is corrupted once the sheet closes.
    EditNameOptions start { .wide = m_wide, .name = storedName, .description = storedDescription };
    co_await editName(page, m_pack, std::move(start), onSave);
    // Stored however the sheet closed: after Cancel the pipeline goes back unchanged.
    std::optional<QString> failure;
    try {
        // The optional lets the wide layout have a loader and the narrow one go without, both
        // within the lifetime of the try block.
        std::optional<LoaderGuard> loader;
        if (m_wide)
            loader.emplace(page);
        co_await m_pack.updateQueue().update(*m_pageContext, *detail);
    } catch (const std::exception &error) {
        failure = textOf(error);
    }
    if (failure) {
        // Not stored: every place that shows the pipeline goes back to the name it has.
        detail->name = storedName;
        detail->description = storedDescription;
        co_await report(page, *failure);
    }
    // Comes after the possible rollback, so the list redraws with the name that holds, and runs
    // after success, Cancel and failure alike.
    refreshList();
}

// The context is the route that gets closed at the end, as the actions sheet passes itself. A
// caller must not hand in a page that should stay open.
QCoro::Task<void> PipelineOperator::deletePipeline(QWidget *context)
{
    const auto keep = shared_from_this();
    QPointer<QWidget> page(context);
    const auto store = m_pack.sharedPipelineService();
    QString failure;
    {
        // Stands outside the try block, unlike in the other operations, so the loader also covers
        // the refresh.
        LoaderGuard loader(page);
        try {
            co_await store->deletePipeline(*m_pageContext, m_detail->id);
        } catch (const std::exception &error) {
            failure = textOf(error);
        }
        // Runs after a failed deletion too, so the list is read again in either case.
        refreshList();
    }
    if (page)
        closeRoute(page);
    // The context has just been closed, so the error goes to the parent page. After a success the
    // text is empty and nothing is shown.
    co_await report(m_parentContext, failure);
}

QCoro::Task<void> PipelineOperator::share(QWidget *context)
{
    const auto keep = shared_from_this();
    QPointer<QWidget> page(context);
    // Captures the page beside the operator, because the next step opens there after this form has
    // closed.
    const SheetBuilder builder = [keep, page](QWidget *, const Refresh &) {
        auto *content = new QWidget;
        content->setObjectName(u"share_form"_s);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(16);
        QPushButton *code = nullptr;
        QPushButton *link = nullptr;
        column->addWidget(shareChoice(u"Share with code"_s, u"share_code"_s,
            u"Share pipelines easily by generating a temporary code. Others can use this code "
            "to create a new pipeline with the entire configuration copied automatically."_s,
            content, &code));
        column->addWidget(shareChoice(u"Share with link"_s, u"share_link"_s,
            u"Grant read-only access by sharing a permanent link. Others can then view your "
            "pipeline's name, description, and run it directly from the link."_s,
            content, &link));
        // The form is the receiver, so the connection ends with it. It is closed before the next
        // step opens its loader on the page.
        QObject::connect(code, &QPushButton::clicked, content, [keep, page, content] {
            closeRoute(content);
            startDetached(keep->shareCode(page), showFailureOn(page));
        });
        QObject::connect(link, &QPushButton::clicked, content, [keep, page, content] {
            closeRoute(content);
            startDetached(keep->shareLink(page), showFailureOn(page));
        });
        return content;
    };
    SheetOptions options;
    options.showHeader = false;
    options.maxHeight = shareFormHeight;
    options.expand = false;
    co_await showAdaptiveBottomSheet(builder, page, m_wide, std::move(options));
}

QCoro::Task<void> PipelineOperator::shareCode(QWidget *context)
{
    const auto keep = shared_from_this();
    QPointer<QWidget> page(context);
    const auto store = m_pack.sharedPipelineService();
    // Without a value the call threw; an empty string means it came back without a code.
    std::optional<QString> code;
    QString failure;
    try {
        LoaderGuard loader(page);
        code = co_await store->share(*m_pageContext, m_detail->id);
    } catch (const std::exception &error) {
        failure = textOf(error);
    }
    if (!code) {
        co_await report(page, failure);
        co_return;
    }
    // A refused request has been shown by the REST client and gives no code: a dialog
    // promising an empty code for 30 minutes would report the failure as a success.
    if (code->isEmpty() || !page)
        co_return;
    AlertOptions options;
    options.objectName = u"share_code_dialog"_s;
    options.title = u"Share pipeline"_s;
    options.content = shareCodeContent(*code);
    options.actions = { { u"Close"_s, {} } };
    co_await showAlert(page, std::move(options));
}

// Loads the stored link settings, lets the form edit them, and leaves storing to saveShareLink,
// which the sheet calls on Save.
QCoro::Task<void> PipelineOperator::shareLink(QWidget *context)
{
    const auto keep = shared_from_this();
    QPointer<QWidget> page(context);
    const auto store = m_pack.sharedPipelineService();
    std::optional<Share> fetched;
    QString failure;
    try {
        LoaderGuard loader(page);
        fetched = co_await store->getShareConfig(*m_pageContext, m_detail->id);
    } catch (const std::exception &error) {
        failure = textOf(error);
    }
    if (!fetched) {
        co_await report(page, failure);
        co_return;
    }
    if (!page)
        co_return;
    // The form edits a copy; only Save stores it.
    auto edited = std::make_shared<Share>(std::move(*fetched));
    // The form and the save handler share one edited object, so Save stores what the form wrote,
    // and closing without Save drops it with the sheet.
    const SheetBuilder builder = [keep, edited](QWidget *, const Refresh &) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"share_link_scroll"_s);
        // Lets the form follow the width of the scroll area instead of keeping its own.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(makeShareLinkConfig(edited, *keep->m_detail, keep->m_pack, keep->m_wide));
        return scroll;
    };
    SheetOptions options;
    options.showDragHandle = true;
    options.width = shareLinkFormWidth;
    options.isScrollControlled = true;
    // Passes the open form on, so that the loader and an error appear over it.
    options.onSave = [keep, edited](QWidget *form, const Refresh &) {
        return keep->saveShareLink(form, edited);
    };
    co_await showAdaptiveBottomSheet(builder, page, m_wide, std::move(options));
}

// The result steers the sheet: close after a success, stay open after a failure, so the entries
// are still there for another try.
QCoro::Task<SaveResult> PipelineOperator::saveShareLink(
    QWidget *form, std::shared_ptr<Share> edited)
{
    const auto keep = shared_from_this();
    QPointer<QWidget> guard(form);
    const auto store = m_pack.sharedPipelineService();
    QString failure;
    // A flag of its own, because the failure text can be empty after a failed call too.
    bool stored = false;
    try {
        LoaderGuard loader(guard);
        co_await store->upsertShareConfig(*m_pageContext, m_detail->id, *edited);
        stored = true;
    } catch (const std::exception &error) {
        failure = textOf(error);
    }
    if (stored)
        co_return SaveResult::close;
    co_await report(guard, failure);
    co_return SaveResult::stayOpen;
}

} // namespace plenwick
