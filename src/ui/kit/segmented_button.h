#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>
#include <vector>

class QPushButton;

namespace plenwick {

// One segment: its button's objectName, and a text or a kit icon (icons.h). An icon segment
// has no text; its tooltip is its accessible name.
struct Segment {
    QString key;
    QString text;
    QString icon;
    QString toolTip;
};

// A row of joined segments of which one is selected. The selected one is filled, with no
// check mark beside its text or icon; compact density makes the segments lower and narrower.
class SegmentedButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
public:
    // Text segments, each a button named for its label.
    explicit SegmentedButton(const QStringList &segments, QWidget *parent = nullptr);
    SegmentedButton(const std::vector<Segment> &segments, bool compact, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    // No segment selected (currentIndex -1) until one is chosen or set.
    void clearSelection();
    QPushButton *segment(int index) const;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void addSegment(const Segment &segment, int index, int count, bool compact);
    // Icons take the colour of their segment's state and of the theme in force.
    void paintIcons();

    QButtonGroup m_group;
    std::vector<QString> m_icons;
};

} // namespace plenwick
