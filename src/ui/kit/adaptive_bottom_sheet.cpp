/*
 * Wraps content made by the caller in Cancel and Save buttons and shows it through the navigator
 * as a dialog or a bottom sheet. showAdaptiveBottomSheet turns the options into a route, pushes
 * the form and waits for that push to finish. The form runs the builder once, in its constructor,
 * and refresh then decides whether Save is enabled. A click on Save starts save, which holds
 * m_saving while onSave runs, so refresh keeps the button disabled until the answer is in.
 */
#include "ui/kit/adaptive_bottom_sheet.h"

#include "ui/kit/adaptive_sheet_form.h"
#include "ui/kit/buttons.h"
#include "ui/kit/enter_saves.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace plenwick {

using namespace Qt::StringLiterals;

AdaptiveSheetForm::AdaptiveSheetForm(const SheetBuilder &builder, bool wide, SheetOptions options) :
    m_wide(wide), m_options(std::move(options))
{
    setObjectName(u"adaptive_sheet"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wide ? 16 : 4);
    auto *contentHolder = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(contentHolder);
    contentLayout->setContentsMargins(wide ? 0 : 16, 0, wide ? 0 : 16, wide ? 0 : 16);
    // The content may keep this callback longer than the form lives, so it holds a guarded pointer
    // and does nothing once the form is gone.
    const Refresh refresh = [self = QPointer(this)] {
        if (self)
            self->refresh();
    };
    // The buttons do not exist yet: a builder that calls refresh at once finds m_save null, and
    // only the refreshed signal goes out.
    m_content = builder(contentHolder, refresh);
    if (m_content)
        contentLayout->addWidget(m_content, 1);

    if (m_options.showHeader) {
        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(wide ? 0 : 8, 0, wide ? 0 : 8, 0);
        if (!m_options.cancelText.isEmpty()) {
            m_cancel = makeButton(m_options.cancelText, ButtonVariant::text, this, !wide);
            m_cancel->setObjectName(u"cancel_button"_s);
            connect(m_cancel, &QPushButton::clicked, this, &AdaptiveSheetForm::cancel);
        }
        if (!m_options.saveText.isEmpty()) {
            m_save = makeButton(m_options.saveText,
                wide ? ButtonVariant::text : ButtonVariant::filled, this, !wide);
            m_save->setObjectName(u"save_button"_s);
            connect(m_save, &QPushButton::clicked, this,
                [this] { startDetached(save(), showFailureOn(this)); });
        }
        // Dialog buttons sit at the bottom right; the sheet's header spans the top.
        if (wide)
            buttons->addStretch();
        if (m_cancel)
            buttons->addWidget(m_cancel);
        if (!wide)
            buttons->addStretch();
        if (m_save)
            buttons->addWidget(m_save);
        if (wide) {
            layout->addWidget(contentHolder, 1);
            layout->addLayout(buttons);
        } else {
            layout->addLayout(buttons);
            layout->addWidget(contentHolder, 1);
        }
    } else {
        layout->addWidget(contentHolder, 1);
    }
    if (wide) {
        setFixedWidth(m_options.width);
        setMaximumHeight(m_options.maxHeight);
    } else if (!m_options.expand) {
        layout->addStretch(0);
    }
    // Comes last because it sets the first enabled state of Save, which needs both the button and
    // the content that savable may look at.
    refresh();
}

void AdaptiveSheetForm::refresh()
{
    // A running save wins over savable, so a refresh from the content cannot enable the button
    // again halfway.
    if (m_save)
        m_save->setEnabled(!m_saving && (!m_options.savable || m_options.savable()));
    Q_EMIT refreshed();
}

void AdaptiveSheetForm::keyPressEvent(QKeyEvent *event)
{
    if (pressSaveOnEnter(event, this, m_save)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize AdaptiveSheetForm::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // The width is exact and the height is capped: with the defaults, content asking for 950 gives
    // 300 x 800, and content asking for 420 gives 300 x 420.
    if (m_wide)
        hint = QSize(m_options.width, std::min(hint.height(), m_options.maxHeight));
    return hint;
}

QCoro::Task<void> AdaptiveSheetForm::save()
{
    // A second press while the first save runs would save twice.
    if (m_saving)
        co_return;
    QPointer self(this);
    // A copy: the form may go away while its save runs.
    if (const SheetSave onSave = m_options.onSave) {
        m_saving = true;
        refresh();
        const Refresh refresher = [self] {
            if (self)
                self->refresh();
        };
        const SaveResult result = co_await runSave([&] { return onSave(m_content, refresher); });
        // The form can be closed while onSave is awaited, so this check must come before any
        // member is touched. A closed form has no route left to close either.
        if (!self)
            co_return;
        m_saving = false;
        refresh();
        if (result == SaveResult::stayOpen)
            co_return;
    }
    // Reached at once when there is no onSave: Save then only closes.
    if (auto *navigator = Navigator::of(this))
        navigator->closeRouteOf(this);
}

void AdaptiveSheetForm::cancel()
{
    if (m_options.onCancel)
        m_options.onCancel();
    if (auto *navigator = Navigator::of(this))
        navigator->closeRouteOf(this);
}

QCoro::Task<void> showAdaptiveBottomSheet(
    SheetBuilder builder, QWidget *context, bool wide, SheetOptions options)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    // The route reads its values before the options are moved into the form below; the other way
    // round it would read a moved-from object.
    RouteOptions route;
    route.kind = wide ? RouteKind::dialog : RouteKind::bottomSheet;
    route.showDragHandle = options.showDragHandle;
    route.fullHeight = options.isScrollControlled;
    route.maxHeight = options.bsheetmaxHeight;
    route.expand = options.expand;
    auto *form = new AdaptiveSheetForm(builder, wide, std::move(options));
    co_await navigator->push(form, route);
}

} // namespace plenwick
