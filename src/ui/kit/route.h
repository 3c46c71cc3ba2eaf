#pragma once

#include "ui/kit/navigator.h"

#include <QFrame>
#include <QWidget>

namespace plenwick {

// One entry of the navigator's stack: a full-size layer that draws its content as a page, as
// a dialog card on a scrim, or as a bottom sheet on a scrim.
class Route : public QWidget {
    Q_OBJECT
public:
    Route(Navigator *navigator, QWidget *content, RouteOptions options);
    ~Route() override;

    QWidget *content() const { return m_content; }
    const RouteOptions &options() const { return m_options; }
    const RouteResult &result() const { return m_result; }
    // The card or panel that holds the content (the route itself for pages).
    QWidget *surface() const { return m_surface; }
    void layoutSurface();
    // Gives the keyboard to the content's first field a user types into, else to its first
    // control, else to the route itself (for Escape).
    void focusFirstControl();
    // The widget that had the keyboard before this route covered it; it gets it back when
    // the route closes.
    void setReturnFocus(QWidget *widget) { m_returnFocus = widget; }
    QWidget *returnFocus() const { return m_returnFocus; }
    // After the focused control was hidden, disabled or deleted: the keyboard goes to the
    // control that followed it (lost, when still there), else to the first one.
    void keepFocusAfter(const QPointer<QWidget> &lost);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void dismiss();
    bool takesTabFocus(const QWidget *candidate) const;
    // The next (or previous) control Tab stops at after from, wrapping; nullptr when none.
    QWidget *nextTabStop(QWidget *from, bool next) const;

    Navigator *m_navigator;
    QPointer<QWidget> m_content;
    RouteOptions m_options;
    RouteResult m_result;
    QWidget *m_surface = nullptr;
    QWidget *m_dragHandle = nullptr;
    QPointer<QWidget> m_returnFocus;
    int m_dragStartY = -1;
    int m_dragOffset = 0;
};

} // namespace plenwick
