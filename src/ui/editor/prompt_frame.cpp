/*
 * Shows a prompt field inside a styled frame and, when narrow, lets the user edit its text in a
 * full-height sheet. The builder makes both fields: once for the inline field and again, over a
 * separate controller, for the sheet. The two fields have their own text but share one encoder, so
 * runFullSize has to settle which text counts after the sheet closes. That coroutine works on
 * copies and QPointers because the frame may be destroyed while the sheet is open.
 */
#include "ui/editor/prompt_frame.h"

#include "ui/editor/chips/chips_input_editing_controller.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QFrame>
#include <QGridLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Takes its arguments by value, so the coroutine keeps them across the wait for the sheet. The
// inline text is read once before the wait and is both the sheet's starting text and the value to
// restore.
QCoro::Task<void> runFullSize(QPointer<PromptFrame> frame, PromptFieldBuilder builder,
    QPointer<ChipsInputEditingController> inlineController, ColumnAwareEncoderPtr encoder)
{
    const QString inlineText = inlineController->text();
    // The copy belongs to the sheet's page, so it lives exactly as long as the field on it.
    auto copy = std::make_shared<QPointer<ChipsInputEditingController>>();
    // Shared because onSave sets it inside the sheet's options while this coroutine reads it after
    // the sheet has gone.
    auto closed = std::make_shared<bool>(false);
    const SheetBuilder sheet
        = [builder, copy, inlineController, inlineText](QWidget *, const Refresh &) -> QWidget * {
        auto *page = new QWidget;
        page->setObjectName(u"prompt_full_size_sheet"_s);
        page->setAttribute(Qt::WA_TranslucentBackground);
        // A controller of its own, cells included: the sheet's redraws leave the inline
        // field's cells alone.
        auto *controller = new ChipsInputEditingController(inlineText, {}, page);
        controller->setValue(inlineText, int(inlineText.size()), int(inlineText.size()));
        *copy = controller;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(12, 0, 12, 12);
        ColumnAwareTextField *field = builder(controller);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(field, 1);
        return page;
    };
    SheetOptions options;
    options.showHeader = true;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    options.saveText = u"Close"_s;
    options.cancelText = QString();
    options.onSave
        = [copy, closed, inlineController](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        *closed = true;
        // Either controller can be gone by now, the inline one with its frame and the copy with
        // its page; the text then has nowhere to go or come from.
        if (inlineController && *copy) {
            const QString text = (*copy)->text();
            inlineController->setValue(text, int(text.size()), int(text.size()));
        }
        co_return SaveResult::close;
    };
    QWidget *context = frame;
    co_await showAdaptiveBottomSheet(sheet, context, /*wide=*/false, std::move(options));
    // The sheet's field wrote into the shared encoder as it changed: without "Close" the
    // inline text is what counts.
    if (!*closed && encoder)
        encoder->text = inlineText;
}

} // namespace

PromptFrame::PromptFrame(PromptFieldBuilder builder, bool wide, QWidget *parent) :
    QWidget(parent), m_builder(std::move(builder))
{
    const ColorScheme &scheme = currentColorScheme();
    auto *frame = new QFrame(this);
    frame->setObjectName(u"prompt_frame"_s);
    frame->setStyleSheet(u"QFrame#prompt_frame { border: 1px solid %1; border-radius: %2px; "
                         "background: %3; }"_s.arg(QColor::fromRgba(scheme.outline).name())
                             .arg(inputFrameRadius)
                             .arg(QColor::fromRgba(scheme.surfaceContainerLow).name()));
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 6, 6, 6);
    // The inline field is built without a controller from here; openFullSize later asks the field
    // for the one it uses.
    m_field = m_builder(nullptr);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_field, 0, 0);
    if (!wide) {
        auto *expand = new QToolButton(frame);
        expand->setObjectName(u"prompt_full_size"_s);
        expand->setToolTip(u"Open full size"_s);
        expand->setAccessibleName(u"Open full size"_s);
        expand->setAutoRaise(true);
        expand->setIcon(kitIcon(u"open_in_full"_s, QColor::fromRgba(scheme.onSurfaceVariant)));
        expand->setIconSize({ 20, 20 });
        // Shares grid cell 0,0 with the field, so the button floats over the field's corner
        // instead of taking a column. It is created after the field joins the frame, which stacks
        // it on top.
        grid->addWidget(expand, 0, 0, Qt::AlignBottom | Qt::AlignRight);
        connect(expand, &QToolButton::clicked, this, &PromptFrame::openFullSize);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

void PromptFrame::openFullSize()
{
    startDetached(
        runFullSize(QPointer(this), m_builder, QPointer(m_field->controller()), m_field->encoder()),
        showFailureOn(this));
}

} // namespace plenwick
