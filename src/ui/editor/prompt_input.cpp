/*
 * Edits an autofill prompt and its settings on two tabs that share one PromptInputState. User
 * actions write to that state first, then syncPrompt pushes it back into the widgets and picks the
 * field to show, so the state rather than a widget is what counts. Typing goes through the field's
 * encoder and leads to syncSaveReason, which updates the reason text and the scaffold. Test runs
 * report through setLoading, and Save passes the state's saved config to the callback if nothing
 * blocks it.
 */
#include "ui/editor/prompt_input.h"

#include "ui/editor/chips/chips_input_editing_controller.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/editor/column_page_frame.h"
#include "ui/editor/prompt_frame.h"
#include "ui/editor/prompt_trial.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/buttons.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/divider.h"
#include "ui/kit/markdown_view.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/overlay_loader.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tab_controller.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int helpWidth = 650;
constexpr double helpLineHeight = 2.0;

const QString firstHint = u"This is the prompt utilized to generate content for the initial "
                          "cell within the context group."_s;
const QString followingHint = u"Following cells in the same context group will use this prompt."_s;

} // namespace

// The paragraphs are built on the first call and kept; the joined text is made anew for the
// caller. The totals quoted in them follow from their formulas: 65 * (1 + 100) * 100 / 2 = 328,250
// for one context, and with 10 groups of 10 rows, 65 * 11 * 10 / 2 = 3,575 per group, or 35,750 in
// all. Change an input and its total together.
QString columnContextHelpText()
{
    static const QStringList paragraphs {
        u"Plenwick AI can utilize column context to ensure coherent results when autofilling "
        "cells within a column. Imagine you need 50 unique recipes \u2013 without context, "
        "Plenwick would repeatedly send the prompt \"Generate a recipe for me\" to the LLM, "
        "potentially leading to repetitive outputs."_s,
        u"Column context works by providing the LLM with a history of previous prompts and "
        "responses for that specific column. This allows the AI to understand the existing "
        "content and generate new, unique entries, effectively preventing duplicates."_s,
        u"However, be mindful of the token cost. Since each cell includes the context from "
        "previous cells, the token usage increases with each row, following a pattern of 1 + 2 "
        "+ 3 + ... + n. For very long lists, consider these factors:"_s,
        u"- Calculate token usage: Use a simple mathematical formula to estimate token usage "
        "and plan accordingly. If the first cell autofill uses n tokens and your column has m "
        "rows, the total token cost can be calculated as n * (1 + m) * m / 2. For example If "
        "the first cell uses 65 tokens and you want 100 rows, the total cost is **328,250** "
        "tokens."_s,
        u"- Simplify context: Prioritize generating only essential elements (like recipe names) "
        "within the context-aware column. You can then expand upon these elements in a "
        "separate, context-free column."_s,
        u"### Context Key:"_s,
        u"For even greater efficiency, you can leverage the Context Key feature. This lets you "
        "group context by a specific column value, effectively limiting context length within "
        "each group. For example, if you want 50 recipes distributed across 5 countries, you "
        "can use the \"Country\" column as the Context Key, ensuring the LLM has a maxium "
        "context length of 10 for each country."_s,
        u"By default, the Context Key is set to None. This means the entire column will be "
        "treated as one large context, using the cumulative history of all previous cells."_s,
        u" If the first cell autofill uses n tokens, your column has m rows, and you group them "
        "into k groups, the formula becomes: (n * (1 + m/k) * m / (2*k)) * k. For example If "
        "the first cell uses 65 tokens and you want 100 rows, grouped into 10 groups, the total "
        "cost is **35,750** tokens."_s,
        u"### Prompt Input:"_s,
        u"When you enable the column context option, you will find your prompt input box split "
        "into two: \"First prompt\" and \"Following prompt\". This reflects the natural flow of "
        "conversation, where the first question establishes context and subsequent questions "
        "build upon it. For instance:"_s,
        u"You start by asking, \"I want a list of recipes names, I'm vegan and I love tofu. Now "
        "tell me the first recipe.\""_s,
        u"Following prompts can be simple: \"Tell me the next one.\""_s,
        u"The prompt in the \"First prompt\" box will generate the value for the first cell in "
        "the column. The prompt in the \"Following prompt\" box will be used for subsequent "
        "cells, taking the context of previous cells into account."_s,
    };
    // Blank lines keep the entries apart as Markdown blocks; with single line breaks, neighbouring
    // paragraphs would run together.
    return paragraphs.join(u"\n\n"_s) + u"\n\n"_s;
}

// Builds both tabs around the shared state, then the scaffold and the loader around them. The
// widgets start out unsynced and the field slot empty; the syncPrompt call at the end fills them
// in.
PromptInput::PromptInput(
    AutofillConfig config, AutofillSave onSave, StageContext ctx, QWidget *parent) :
    QWidget(parent),
    m_state(std::make_shared<PromptInputState>(std::move(config))), m_ctx(std::move(ctx)),
    m_onSave(std::move(onSave))
{
    setObjectName(u"prompt_page"_s);
    // The tab index is also the stack index and is cast to ColumnPageTab, so the order of the
    // titles, the order of addWidget calls and that enum must agree.
    m_tabs = new TabController(2, this);
    m_stack = new QStackedWidget;

    auto *promptTab = new QWidget;
    promptTab->setObjectName(u"prompt_tab"_s);
    auto *layout = new QVBoxLayout(promptTab);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(new QLabel(u"Enable column context "_s, promptTab));
    auto *help = makeIconButton(
        u"prompt_context_help"_s, u"help"_s, u"About column context"_s, promptTab, 20);
    connect(help, &QToolButton::clicked, this, &PromptInput::showHelp);
    switchRow->addWidget(help);
    switchRow->addStretch(1);
    m_contextSwitch = new SwitchButton(promptTab);
    m_contextSwitch->setObjectName(u"prompt_enable_context"_s);
    m_contextSwitch->setAccessibleName(u"Enable column context"_s);
    m_contextSwitch->setCheckable(true);
    // Reacts to the user's toggles only, as syncPrompt blocks this signal when it sets the switch
    // itself.
    connect(m_contextSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        m_state->setContext(on);
        syncPrompt();
    });
    switchRow->addWidget(m_contextSwitch);
    layout->addLayout(switchRow);

    m_contextBox = new QWidget(promptTab);
    auto *contextLayout = new QVBoxLayout(m_contextBox);
    contextLayout->setContentsMargins(0, 0, 0, 0);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(u"Context key: "_s, m_contextBox));
    // The "none" column goes in front of the real ones so that the user can go back to having no
    // key. syncPrompt builds the same list, so keep the two alike.
    ColumnList keyColumns { noneColumn() };
    keyColumns.insert(keyColumns.end(), m_ctx.columns.begin(), m_ctx.columns.end());
    m_key = new ColumnSelector(
        {
            .columns = keyColumns,
            .selected = m_state->shownKeyColumn(m_ctx.columns),
            .onSelected =
                [this](const ColumnPtr &column) {
                    m_state->setKey(column->id);
                    syncPrompt();
                },
            .showType = true,
            .wide = m_ctx.wide,
            .link = true,
        },
        m_contextBox);
    m_key->setObjectName(u"prompt_context_key"_s);
    keyRow->addWidget(m_key);
    keyRow->addStretch(1);
    contextLayout->addLayout(keyRow);
    contextLayout->addWidget(makeDivider(m_contextBox));
    // The segments stand in the order of PromptInputState::Segment, because the index is cast to
    // that enum and back.
    m_segment = new SegmentedButton(
        std::vector<Segment> {
            { u"prompt_segment_first"_s, u"First prompt"_s, {}, {} },
            { u"prompt_segment_following"_s, u"Following prompt"_s, {}, {} },
        },
        /*compact=*/true, m_contextBox);
    m_segment->setObjectName(u"prompt_segment"_s);
    connect(m_segment, &SegmentedButton::currentChanged, this, [this](int index) {
        m_state->segment = PromptInputState::Segment(index);
        syncPrompt();
    });
    contextLayout->addWidget(m_segment, 0, Qt::AlignLeft);
    layout->addWidget(m_contextBox);

    // Holds the one prompt frame that showFrame puts in; the stretch of 1 gives it the tab's spare
    // height.
    m_fieldSlot = new QVBoxLayout;
    m_fieldSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_fieldSlot, 1);
    m_saveReason = new QLabel(promptTab);
    m_saveReason->setObjectName(u"prompt_save_reason"_s);
    m_saveReason->setWordWrap(true);
    m_saveReason->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().error).name()));
    layout->addWidget(m_saveReason);
    m_stack->addWidget(promptTab);

    // The trial's coroutine keeps its own copy of this callback, which can outlive the page, so
    // the page is reached through a QPointer.
    const QPointer self(this);
    m_configTest = new PromptTrial(m_state, m_ctx, [self](bool loading) {
        if (self)
            self->setLoading(loading);
    });
    // Click focus keeps this tab's background out of the Tab key order, while a click on it can
    // still take the keyboard.
    m_configTest->setFocusPolicy(Qt::ClickFocus);
    m_stack->addWidget(m_configTest);

    // The save handler and the savable check hold the state and callback themselves instead of
    // going through the page. The handler is a coroutine lambda, whose captures live in the lambda
    // and not in the coroutine frame; it never awaits, so it reads them while the lambda is still
    // there. Adding an await would call for local copies first.
    const std::shared_ptr<PromptInputState> state = m_state;
    const AutofillSave save = m_onSave;
    ScaffoldOptions options = columnPageFrame(m_ctx.wide, { u"Prompt"_s, u"Config & Test"_s },
        m_stack, m_tabs, [state, save](QWidget *) -> QCoro::Task<SaveResult> {
            // Checked again at the moment of saving, so a blocked prompt keeps the page open even
            // if this handler is reached while savable is false.
            if (!state->saveBlockedReason().isEmpty())
                co_return SaveResult::stayOpen;
            // Calling an empty std::function throws, so a page opened without a callback just
            // closes.
            if (save)
                save(state->saved());
            co_return SaveResult::close;
        });
    options.savable = [state] { return state->saveBlockedReason().isEmpty(); };
    m_scaffold = new AdaptiveScaffold(std::move(options));
    m_loader = new OverlayLoader(m_scaffold, false, this);
    m_loader->setObjectName(u"prompt_loader"_s);
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_loader);
    connect(m_tabs, &TabController::indexChanged, this, &PromptInput::tabChanged);
    // Has to come last: it ends in syncSaveReason, which uses the scaffold, and it creates the
    // first prompt frame.
    syncPrompt();
}

// Switches the stack, then brings the tab now showing up to date, since the other tab may have
// changed the shared state meanwhile.
void PromptInput::tabChanged(int index)
{
    m_stack->setCurrentIndex(index);
    if (ColumnPageTab(index) == ColumnPageTab::test) {
        // No prompt field keeps the keyboard on the test tab.
        m_configTest->setFocus(Qt::OtherFocusReason);
        m_configTest->sync();
    } else {
        syncPrompt();
    }
}

// Called by the trial when a request starts and when it ends. The state is set before the trial's
// sync so that the flag and the overlay already agree by then.
void PromptInput::setLoading(bool loading)
{
    m_state->loading = loading;
    m_loader->setLoading(loading);
    m_configTest->sync();
}

// Copies the state into the prompt tab and never the other way. It can be called at any time after
// construction, and repeated calls with an unchanged state keep the current field.
void PromptInput::syncPrompt()
{
    const bool context = m_state->hasContext();
    {
        // Without the blocker, a changed check mark would emit toggled, whose handler writes to
        // the state and calls syncPrompt again from inside this call.
        const QSignalBlocker blocker(m_contextSwitch);
        m_contextSwitch->setChecked(context);
    }
    m_contextBox->setVisible(context);
    if (context) {
        ColumnList keyColumns { noneColumn() };
        keyColumns.insert(keyColumns.end(), m_ctx.columns.begin(), m_ctx.columns.end());
        m_key->sync(keyColumns, m_state->shownKeyColumn(m_ctx.columns));
        const bool following = m_state->segment == PromptInputState::Segment::following;
        {
            // Blocked for the same reason as the switch: currentChanged would lead back into
            // syncPrompt.
            const QSignalBlocker blocker(m_segment);
            m_segment->setCurrentIndex(int(m_state->segment));
        }
        if (following)
            showFrame(u"ai_following"_s, m_state->followingEncoder, followingHint);
        else
            showFrame(u"ai_init_q"_s, m_state->encoder, firstHint);
    } else {
        // The plain prompt and the first prompt use the same encoder, so text typed in one is
        // there in the other after the context switch is flipped. Only the key and the hint
        // differ.
        showFrame(u"ai_input"_s, m_state->encoder, QString());
    }
    // Runs even when showFrame kept its field, because a change of context or key may change the
    // reason without any typing.
    syncSaveReason();
}

// The label takes no room when there is no reason. The scaffold is refreshed as well so that Save
// follows the same state as the text.
void PromptInput::syncSaveReason()
{
    m_saveReason->setText(m_state->saveBlockedReason());
    m_saveReason->setVisible(!m_saveReason->text().isEmpty());
    m_scaffold->refresh();
}

// Puts the field for the given prompt in the slot. Both key and encoder are compared: "ai_input"
// and "ai_init_q" share an encoder but need different hints, while an equal key with a new encoder
// object would leave the old field editing a prompt that is no longer used.
void PromptInput::showFrame(
    const QString &key, const ColumnAwareEncoderPtr &encoder, const QString &hint)
{
    // The shown field stays while it still edits the same prompt, so typing keeps its focus.
    if (m_frame && m_frameKey == key && m_frame->field()->encoder() == encoder)
        return;
    // Hidden and detached at once so the old frame never shares the slot with the new one.
    // Deletion waits for the event loop, which lets a handler of the old field that is still
    // running finish.
    if (m_frame) {
        m_frame->hide();
        m_frame->setParent(nullptr);
        m_frame->deleteLater();
    }
    // The frame keeps the builder and calls it again for the full-size sheet, long after this
    // function has returned, so everything it needs is captured by value.
    const StageContext ctx = m_ctx;
    const PromptFieldBuilder builder
        = [ctx, encoder, hint, key](ChipsInputEditingController *controller) {
              // Both the inline field and the sheet's field get this encoder; only the controller
              // differs between the calls.
              auto *field = new ColumnAwareTextField(
                  ctx, encoder, { .autofocus = true, .hint = hint, .controller = controller });
              field->setObjectName(key);
              return field;
          };
    m_frame = new PromptFrame(builder, m_ctx.wide);
    m_frameKey = key;
    m_fieldSlot->addWidget(m_frame);
    // Save's reason follows what is typed. Queued: the field writes the typed text into the encoder
    // in its own handler.
    connect(m_frame->field()->controller(), &ChipsInputEditingController::changed, this,
        &PromptInput::syncSaveReason, Qt::QueuedConnection);
}

void PromptInput::showHelp()
{
    const bool wide = m_ctx.wide;
    const SheetBuilder builder = [wide](QWidget *, const Refresh &) -> QWidget * {
        auto *view = new MarkdownView(columnContextHelpText(), helpLineHeight);
        view->setObjectName(u"prompt_context_help_text"_s);
        view->setAccessibleName(u"About column context"_s);
        // A narrow sheet lets the text fill the height it has, while a wide one asks for at least
        // 500 pixels.
        if (!wide)
            view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        else
            view->setMinimumHeight(500);
        return view;
    };
    SheetOptions options;
    options.width = helpWidth;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.saveText = u"Done"_s;
    options.cancelText = QString();
    options.onSave = [](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        co_return SaveResult::close;
    };
    startDetached(
        showAdaptiveBottomSheet(builder, this, wide, std::move(options)), showFailureOn(this));
}

} // namespace plenwick
