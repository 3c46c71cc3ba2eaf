#pragma once

#include <QWidget>

namespace plenwick {

class CircularProgress;

// Holds a child and, while loading, covers it with a 40 % black layer and a spinner that
// take every tap and keep the keyboard out, without opening a route.
class OverlayLoader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading WRITE setLoading)
public:
    explicit OverlayLoader(QWidget *child, bool loading = false, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *m_child;
    QWidget *m_cover;
    bool m_loading = false;
};

} // namespace plenwick
