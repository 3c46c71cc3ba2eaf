#pragma once

#include <QWidget>

class QLabel;

namespace plenwick {

// One row of a list: an optional leading widget, a title, an optional subtitle and an
// optional trailing widget. A tap anywhere but on the trailing control emits clicked, and so
// do Return, Enter and Space while it has the focus: a tile is a pressable control that Tab
// reaches, named by its title and described by its subtitle (see makePressable). A tile that
// is no control of its own says so with makeUnpressable.
class ListTile : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool titleRed READ titleRed WRITE setTitleRed)
    Q_PROPERTY(bool subtitleRed READ subtitleRed WRITE setSubtitleRed)
public:
    ListTile(const QString &title, const QString &subtitle = {}, QWidget *leading = nullptr,
        QWidget *trailing = nullptr, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QWidget *trailing() const { return m_trailing; }
    // A line in the theme's error colour, for entries that keep their stage from saving.
    bool titleRed() const { return m_titleRed; }
    bool subtitleRed() const { return m_subtitleRed; }
    void setTitleRed(bool red);
    void setSubtitleRed(bool red);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_trailing;
    bool m_hovered = false;
    bool m_titleRed = false;
    bool m_subtitleRed = false;
};

} // namespace plenwick
