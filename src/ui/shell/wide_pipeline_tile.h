#pragma once

#include <QFrame>

class QLabel;
class QHBoxLayout;
class QToolButton;

namespace plenwick {

class ElidedLabel;
struct PipelineDetail;

// What a tile shows besides its pipeline: whether it can run, is selected, and can be shared.
struct WidePipelineTileState {
    bool valid = false;
    bool selected = false;
    bool signedIn = false;
};

// One pipeline of the wide list's left pane (objectName "wide_tile_" + id): a red error icon
// in front while the pipeline cannot run, its name in bold, its description (at most four
// lines) and four icon buttons, run ("run_button", only while valid), rename, share (only
// while signed in) and delete. A tap, Enter or Space selects it; a selected tile is tinted.
// `sync` updates it in place from the pipeline, so a tile that stays is never rebuilt.
class WidePipelineTile : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool valid READ isValid)
    Q_PROPERTY(bool selected READ isSelected)
public:
    explicit WidePipelineTile(QWidget *parent = nullptr);

    void sync(const PipelineDetail &detail, WidePipelineTileState state);
    bool isValid() const { return m_valid; }
    bool isSelected() const { return m_selected; }

Q_SIGNALS:
    void tapped();
    void runPressed();
    void renamePressed();
    void sharePressed();
    void deletePressed();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QHBoxLayout *m_row = nullptr;
    QWidget *m_errorIcon = nullptr;
    QLabel *m_name = nullptr;
    ElidedLabel *m_description = nullptr;
    QToolButton *m_run = nullptr;
    QToolButton *m_share = nullptr;
    bool m_valid = true;
    bool m_selected = false;
};

} // namespace plenwick
