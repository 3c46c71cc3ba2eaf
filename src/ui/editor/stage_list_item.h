#pragma once

#include "pipeline/model/table_row.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace plenwick {

// What a stage card offers; each receives the card (a widget inside the navigator).
struct StageCardActions {
    std::function<void(QWidget *card)> openOperations; // narrow: the tap on the card
    std::function<void(QWidget *card)> edit;
    std::function<void(QWidget *card)> addBelow;
    std::function<void(QWidget *card)> test;
    std::function<void(QWidget *card)> remove;
};

// One stage on the Stages tab (objectName "stage_card_<position>", property `valid`): its
// name in bold (red while the stage is invalid) over its description, and its kind's label.
// Narrow, a list row led by the position plus one that opens the operations sheet on a tap
// (or Enter); wide, a row of "Edit stage", "Add stage below", "Test" and "Delete" under the
// texts. A thin outline with corners of 12.
class StageListItem : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool valid READ isValid)
    Q_PROPERTY(int index READ index)
public:
    StageListItem(int index, bool wide, StageCardActions actions, QWidget *parent = nullptr);

    int index() const { return m_index; }
    bool isValid() const { return m_valid; }
    // The card's texts as the stage has them now.
    void sync(
        const QString &name, const QString &typeLabel, const QString &description, bool valid);
    // The rows of the card's last test (none before one), shared with its result table.
    const std::shared_ptr<const std::vector<TableRow>> &data() const { return m_data; }
    void setData(std::shared_ptr<const std::vector<TableRow>> rows);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *actionButton(const QString &key, const QString &text, const QString &icon,
        bool danger, const std::function<void(QWidget *)> &run);

    int m_index;
    bool m_wide;
    bool m_valid = true;
    StageCardActions m_actions;
    std::shared_ptr<const std::vector<TableRow>> m_data;
    QLabel *m_position = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_type = nullptr;
};

} // namespace plenwick
