#include "ui/kit/route.h"

#include "ui/kit/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

constexpr int dialogMargin = 24; // free space kept around a dialog card
constexpr int cardPadding = 24; // inside a dialog card
constexpr int surfaceRadius = 28; // corners of cards and sheets
constexpr int scrimAlpha = 138; // about 54 % black
constexpr int handleAreaHeight = 22;

bool takesTyping(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return false;
}

// Paints a rounded surface in the scheme's container colour.
class Surface : public QFrame {
public:
    Surface(QWidget *parent, bool bottomSheet) : QFrame(parent), m_bottomSheet(bottomSheet) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF area = rect();
        if (m_bottomSheet) {
            // Only the top corners are round.
            path.addRoundedRect(
                area.adjusted(0, 0, 0, surfaceRadius), surfaceRadius, surfaceRadius);
        } else {
            path.addRoundedRect(area, surfaceRadius, surfaceRadius);
        }
        painter.fillPath(path, QColor::fromRgba(currentColorScheme().surfaceContainerHigh));
    }

private:
    bool m_bottomSheet;
};

class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"drag_handle"_s);
        setFixedHeight(handleAreaHeight);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = QColor::fromRgba(currentColorScheme().onSurfaceVariant);
        colour.setAlphaF(0.4);
        const QRectF bar(width() / 2.0 - 16, 9, 32, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(bar, 2, 2);
    }
};

} // namespace

Route::Route(Navigator *navigator, QWidget *content, RouteOptions options) :
    QWidget(navigator), m_navigator(navigator), m_content(content), m_options(std::move(options))
{
    setObjectName(u"route"_s);
    // The route is a frame the size of the window with nothing to say: neither Tab nor a
    // click on it takes the keyboard there. Only a route without any control holds it, set
    // from code, so that Escape still reaches it.
    setFocusPolicy(Qt::NoFocus);
    // A page that deletes its own content closes its route.
    connect(content, &QObject::destroyed, this, [this] { m_navigator->closeRoute(this, {}); });
    if (m_options.kind == RouteKind::page) {
        m_surface = this;
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        return;
    }
    const bool sheet = m_options.kind == RouteKind::bottomSheet;
    if (sheet || m_options.card) {
        m_surface = new Surface(this, sheet);
        m_surface->setObjectName(sheet ? u"bottom_sheet"_s : u"dialog_card"_s);
    } else {
        m_surface = new QWidget(this);
        m_surface->setObjectName(u"dialog_bare"_s);
    }
    auto *layout = new QVBoxLayout(m_surface);
    layout->setSpacing(0);
    if (sheet) {
        // The whole panel can be dragged down, not only its handle.
        m_surface->installEventFilter(this);
        layout->setContentsMargins(0, m_options.showDragHandle ? 0 : 12, 0, 0);
        if (m_options.showDragHandle) {
            m_dragHandle = new DragHandle(m_surface);
            m_dragHandle->installEventFilter(this);
            layout->addWidget(m_dragHandle);
        }
    } else if (m_options.card) {
        layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(content);
    // A card or sheet follows its content as it grows or shrinks (a row shown on a choice).
    if (!sheet)
        m_surface->installEventFilter(this);
}

Route::~Route()
{
    if (m_content)
        disconnect(m_content, nullptr, this, nullptr);
}

void Route::layoutSurface()
{
    if (m_options.kind == RouteKind::page || !m_surface)
        return;
    const QSize hint = m_surface->sizeHint().expandedTo(m_surface->minimumSizeHint());
    if (m_options.kind == RouteKind::dialog) {
        const QSize room
            = (size() - QSize(2 * dialogMargin, 2 * dialogMargin)).expandedTo(QSize(1, 1));
        QSize card = hint.boundedTo(room).boundedTo(m_surface->maximumSize());
        m_surface->setGeometry(
            QRect(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card));
        return;
    }
    int greatest = m_options.fullHeight ? height() : height() * 9 / 16;
    if (m_options.maxHeight > 0)
        greatest = std::min(greatest, m_options.maxHeight);
    int panel = m_options.expand ? greatest : std::min(greatest, hint.height());
    if (m_options.fixedHeight > 0)
        panel = std::min(m_options.fixedHeight, height());
    m_surface->setGeometry(0, height() - panel + m_dragOffset, width(), panel);
}

void Route::paintEvent(QPaintEvent *event)
{
    if (m_options.kind == RouteKind::page)
        return QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, scrimAlpha));
}

void Route::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSurface();
}

void Route::mousePressEvent(QMouseEvent *event)
{
    // Presses reach the route itself only outside its surface: the scrim.
    event->accept();
    if (m_options.kind != RouteKind::page && m_options.dismissible
        && !m_surface->geometry().contains(event->position().toPoint()))
        dismiss();
}

void Route::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_options.kind != RouteKind::page) {
        if (m_options.dismissible)
            dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Route::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_surface && event->type() == QEvent::LayoutRequest) {
        // After the surface's own layout has taken the request.
        QMetaObject::invokeMethod(this, &Route::layoutSurface, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    const bool sheet = m_options.kind == RouteKind::bottomSheet;
    if (!sheet || (watched != m_dragHandle && watched != m_surface))
        return QWidget::eventFilter(watched, event);
    const auto globalY
        = [event] { return int(static_cast<QMouseEvent *>(event)->globalPosition().y()); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragStartY = globalY();
        return true;
    case QEvent::MouseMove:
        if (m_dragStartY >= 0) {
            m_dragOffset = std::max(0, globalY() - m_dragStartY);
            layoutSurface();
        }
        return true;
    case QEvent::MouseButtonRelease: {
        const bool far = m_dragOffset > m_surface->height() / 3;
        m_dragStartY = -1;
        m_dragOffset = 0;
        if (far && m_options.dismissible)
            dismiss();
        else
            layoutSurface();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool Route::takesTabFocus(const QWidget *candidate) const
{
    // A scroll area only frames its content: Tab goes on to the controls inside it, and the
    // area scrolls to each of them.
    if (candidate == this || qobject_cast<const QScrollArea *>(candidate))
        return false;
    return isAncestorOf(candidate) && candidate->isVisibleTo(this) && candidate->isEnabled()
        && (candidate->focusPolicy() & Qt::TabFocus);
}

bool Route::focusNextPrevChild(bool next)
{
    // Qt asks for the next control also when the focused one is hidden or disabled. The
    // control that takes over may only show in the same change (a run's end hides "Start"
    // before it shows "Next"), so the keyboard moves once the change is done.
    if (QWidget *lost = QApplication::focusWidget();
        lost && isAncestorOf(lost) && (!lost->isVisible() || !lost->isEnabled())) {
        QMetaObject::invokeMethod(
            this, [this, lost = QPointer<QWidget>(lost)] { keepFocusAfter(lost); },
            Qt::QueuedConnection);
        return true;
    }
    // Keyboard focus cycles inside the route: the routes below are covered.
    QWidget *start = focusWidget() ? focusWidget() : this;
    QWidget *found = nextTabStop(start, next);
    if (!found)
        return false;
    found->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QWidget *Route::nextTabStop(QWidget *from, bool next) const
{
    QWidget *candidate = from;
    for (int guard = 0; guard < 10000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == from)
            break;
        if (takesTabFocus(candidate))
            return candidate;
    }
    return nullptr;
}

void Route::keepFocusAfter(const QPointer<QWidget> &lost)
{
    // Only the route the user is in; one closing or covered leaves the keyboard to the
    // navigator.
    if (!isVisible() || m_navigator->m_routes.empty() || m_navigator->m_routes.back() != this)
        return;
    QWidget *now = QApplication::focusWidget();
    if (now && now != lost && takesTabFocus(now))
        return;
    // The control after the lost one, in the order Tab walks; without it the first one.
    if (lost && isAncestorOf(lost)) {
        if (QWidget *after = nextTabStop(lost, true)) {
            after->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    focusFirstControl();
}

void Route::focusFirstControl()
{
    // In the order Tab walks, so the keyboard starts where Tab would first stop.
    QWidget *firstControl = nullptr;
    QWidget *candidate = this;
    for (int guard = 0; guard < 10000; ++guard) {
        candidate = candidate->nextInFocusChain();
        if (!candidate || candidate == this)
            break;
        if (!takesTabFocus(candidate))
            continue;
        if (takesTyping(candidate)) {
            candidate->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!firstControl)
            firstControl = candidate;
    }
    if (firstControl)
        firstControl->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void Route::dismiss()
{
    m_navigator->closeRoute(this, QVariant());
}

} // namespace plenwick
