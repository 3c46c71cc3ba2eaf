/*
 * Builds a two-tab page for editing an image configuration and trying it out. The configuration
 * moves into one shared state object that the text fields, the trial tab and the save handler all
 * use, so an edit made in one tab is what the other tab works with and what saving hands over. The
 * negative prompt switch changes that state first, and the widgets are then rebuilt to match it.
 * The trial tab reports busy and idle through a callback, which drives the loader wrapped around
 * the whole page.
 */
#include "ui/editor/imagen_input.h"

#include "ui/editor/chips/chips_input_editing_controller.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/editor/column_page_frame.h"
#include "ui/editor/image_trial.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/overlay_loader.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tab_controller.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int negativeHeight = 100;

// Returns a new frame whose layout takes over field. The style is keyed to the frame's object
// name, so the border and background do not spread to the widgets inside; name must therefore be
// usable after the # of a style sheet selector.
QFrame *framed(QWidget *field, const QString &name, bool border, QWidget *parent)
{
    const ColorScheme &scheme = currentColorScheme();
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The two-argument arg fills %1 and %2 in one pass; the calls after it take the lowest marker
    // left, %3 for the radius and then %4 for the background.
    frame->setStyleSheet(
        u"QFrame#%1 { border: %2; border-radius: %3px; background: %4; }"_s
            .arg(name,
                border ? u"1px solid "_s + QColor::fromRgba(scheme.outline).name() : u"none"_s)
            .arg(inputFrameRadius)
            .arg(QColor::fromRgba(scheme.surfaceContainerLow).name()));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 6, 8, 6);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(field);
    return frame;
}

// Moves the keyboard to no field at all, as a fresh focus node would.
void dropFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

} // namespace

ImagenInput::ImagenInput(
    ImagenConfig config, ImagenSave onSave, StageContext ctx, QWidget *parent) :
    QWidget(parent),
    m_state(std::make_shared<ImagenInputState>(std::move(config))), m_ctx(std::move(ctx))
{
    setObjectName(u"imagen_page"_s);
    m_tabs = new TabController(2, this);
    m_stack = new QStackedWidget;

    auto *promptTab = new QWidget;
    promptTab->setObjectName(u"imagen_prompt_tab"_s);
    auto *layout = new QVBoxLayout(promptTab);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    const QString promptKey = m_ctx.wide ? u"prompt"_s : u"ai_input"_s;
    auto *prompt = new ColumnAwareTextField(m_ctx, m_state->encoder, { .autofocus = true });
    prompt->setObjectName(promptKey);
    // Stretch 1 gives the prompt the height that the fixed-height negative prompt area leaves
    // over.
    layout->addWidget(framed(prompt, u"imagen_prompt_frame"_s, m_ctx.wide, promptTab), 1);
    if (m_ctx.wide) {
        auto *row = new QHBoxLayout;
        auto *title = new QLabel(u"Negative Prompt"_s, promptTab);
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * tileTitleScale);
        font.setWeight(QFont::Medium);
        title->setFont(font);
        row->addWidget(title, 1);
        m_negativeSwitch = new SwitchButton(promptTab);
        m_negativeSwitch->setObjectName(u"negative_prompt"_s);
        m_negativeSwitch->setAccessibleName(u"Negative Prompt"_s);
        m_negativeSwitch->setCheckable(true);
        // The state must change before syncNegative runs, because that reads the state's encoder
        // to decide what to show.
        connect(m_negativeSwitch, &QAbstractButton::toggled, this, [this](bool on) {
            m_state->setNegative(on);
            syncNegative();
            dropFocus();
        });
        row->addWidget(m_negativeSwitch);
        layout->addLayout(row);
        m_negativeFrame = new QWidget(promptTab);
        auto *negativeLayout = new QVBoxLayout(m_negativeFrame);
        negativeLayout->setContentsMargins(0, 0, 0, 0);
        m_negativeFrame->setFixedHeight(negativeHeight);
        layout->addWidget(m_negativeFrame);
    }
    m_stack->addWidget(promptTab);

    // A trial runs as a coroutine and may report after this page is gone; the guarded pointer
    // makes such a report do nothing.
    const QPointer self(this);
    m_configTest = new ImageTrial(m_state, m_ctx, [self](bool loading) {
        if (self)
            self->setLoading(loading);
    });
    m_configTest->setFocusPolicy(Qt::ClickFocus);
    // Pages enter the stack in the order of the tab titles, since tabChanged uses the tab index as
    // the page index.
    m_stack->addWidget(m_configTest);

    // The save handler holds the state rather than the page, so it can read the edits without
    // touching the page. Saving closes even when onSave is empty.
    const std::shared_ptr<ImagenInputState> state = m_state;
    ScaffoldOptions options = columnPageFrame(m_ctx.wide, { u"Prompt"_s, u"Config & Test"_s },
        m_stack, m_tabs, [state, onSave](QWidget *) -> QCoro::Task<SaveResult> {
            if (onSave)
                onSave(state->saved());
            co_return SaveResult::close;
        });
    m_scaffold = new AdaptiveScaffold(std::move(options));
    m_loader = new OverlayLoader(m_scaffold, false, this);
    m_loader->setObjectName(u"imagen_loader"_s);
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_loader);
    connect(m_tabs, &TabController::indexChanged, this, &ImagenInput::tabChanged);
    // Comes last because it needs the switch and its area in place; a configuration that already
    // has a negative prompt gets its field here.
    syncNegative();
}

void ImagenInput::tabChanged(int index)
{
    m_stack->setCurrentIndex(index);
    if (ColumnPageTab(index) == ColumnPageTab::test) {
        // The focus leaves the prompt first, so that typing cannot go on into a field on the
        // hidden page.
        dropFocus();
        m_configTest->setFocus(Qt::OtherFocusReason);
        m_configTest->sync();
    }
}

void ImagenInput::setLoading(bool loading)
{
    m_state->loading = loading;
    m_loader->setLoading(loading);
}

// Makes the switch and the field follow the state's negative encoder, where a null encoder means
// off. Safe to repeat: with nothing changed, the existing field stays. Narrow pages have no switch
// and return at once.
void ImagenInput::syncNegative()
{
    if (!m_negativeSwitch)
        return;
    const bool on = bool(m_state->negativeEncoder);
    {
        // Without the blocker, setChecked would fire the toggled handler, which writes to the
        // state and calls this method again.
        const QSignalBlocker blocker(m_negativeSwitch);
        m_negativeSwitch->setChecked(on);
    }
    // A field is tied to the encoder it was built with. Switching off, or on again with a new
    // encoder, therefore discards the old frame with its field.
    if (m_negative && (!on || m_negative->encoder() != m_state->negativeEncoder)) {
        QWidget *frame = m_negativeFrame->findChild<QFrame *>(u"imagen_negative_frame"_s);
        if (frame) {
            frame->hide();
            frame->setParent(nullptr);
            frame->deleteLater();
        }
        m_negative = nullptr;
    }
    if (on && !m_negative) {
        m_negative
            = new ColumnAwareTextField(m_ctx, m_state->negativeEncoder, { .autofocus = true });
        m_negative->setObjectName(u"style_input"_s);
        m_negativeFrame->layout()->addWidget(
            framed(m_negative, u"imagen_negative_frame"_s, true, m_negativeFrame));
    }
    m_negativeFrame->setVisible(on);
}

} // namespace plenwick
