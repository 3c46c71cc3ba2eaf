/*
 * Shows a modal-style message with a title, scrolling content and a row of action buttons, and
 * gives the caller the result of the route. showAlert finds the navigator, has makeAlert build the
 * widget and awaits the push; a clicked button closes the route with the result of its action.
 */
#include "ui/kit/alert_dialog.h"

#include "ui/kit/buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/theme_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

constexpr int alertWidth = 340;

QWidget *makeAlert(AlertOptions &options)
{
    auto *alert = new QWidget;
    alert->setObjectName(options.objectName);
    alert->setMinimumWidth(alertWidth);
    alert->setMaximumWidth(560);
    auto *column = new QVBoxLayout(alert);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *title = plainLabel(options.title, alert);
    title->setObjectName(u"alert_title"_s);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * headlineScale);
    title->setFont(font);
    column->addWidget(title);
    QWidget *content = options.content;
    // Content from the caller takes the place of the text, which is then not shown.
    if (!content) {
        auto *text = plainLabel(options.text);
        text->setObjectName(u"alert_text"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        content = text;
    }
    auto *scroll = new QScrollArea(alert);
    scroll->setObjectName(u"alert_scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content here, whether it was passed in or made above.
    scroll->setWidget(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns background filling on for the widget it is given.
    content->setAutoFillBackground(false);
    // Short content is shown whole and long content scrolls: a hint of 120 gives a minimum of 120,
    // one of 900 gives 400.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 400));
    column->addWidget(scroll, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (const auto &action : options.actions) {
        auto *button = makeButton(action.label, ButtonVariant::text, alert);
        button->setObjectName(action.label);
        // The result is copied into the handler, so it does not depend on the list of actions.
        QObject::connect(button, &QPushButton::clicked, alert, [alert, result = action.result] {
            if (auto *navigator = Navigator::of(alert))
                navigator->closeRouteOf(alert, result);
        });
        row->addWidget(button);
    }
    column->addLayout(row);
    return alert;
}

} // namespace

QCoro::Task<QVariant> showAlert(QWidget *context, AlertOptions options)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator) {
        // With no navigator nothing will adopt the content, so it is deleted here and the caller
        // gets an invalid QVariant.
        delete options.content;
        co_return QVariant();
    }
    RouteOptions route;
    route.kind = RouteKind::dialog;
    route.dismissible = options.dismissible;
    QWidget *alert = makeAlert(options);
    co_return co_await navigator->push(alert, route);
}

} // namespace plenwick
