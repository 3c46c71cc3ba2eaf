#pragma once

#include <QString>
#include <QWidget>

class QScrollArea;

namespace plenwick {

class AdaptiveScaffold;

// How a shell page is framed: wide, a dialog card `dialogWidth` across whose height follows
// its content up to `dialogMaxHeight` (or is that height when not `fitContent`); narrow, a
// full page with the title and a back button. The body scrolls when it outgrows the frame.
struct PageFrame {
    bool wide = false;
    QString title;
    int dialogWidth = 450;
    int dialogMaxHeight = 450;
    bool fitContent = true;
};

// The frame of the sign-in, sign-up and settings pages over `AdaptiveScaffold`. Escape
// closes the page in both layouts.
class AdaptivePage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool wide READ isWide CONSTANT)
public:
    explicit AdaptivePage(PageFrame frame, QWidget *parent = nullptr);

    bool isWide() const { return m_frame.wide; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }
    QSize sizeHint() const override;

protected:
    // Once, from the subclass's constructor; the page takes ownership.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

private:
    PageFrame m_frame;
    AdaptiveScaffold *m_scaffold = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace plenwick
