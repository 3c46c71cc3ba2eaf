#pragma once

#include <QButtonGroup>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace plenwick {

// A row of joined segments of which one is selected; each segment is a button named for
// its label.
class SegmentedButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
public:
    explicit SegmentedButton(const QStringList &segments, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    QPushButton *segment(int index) const;

Q_SIGNALS:
    void currentChanged(int index);

private:
    QButtonGroup m_group;
};

} // namespace plenwick
