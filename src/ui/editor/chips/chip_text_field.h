#pragma once

#include "ui/editor/chips/chips_input_editing_controller.h"

#include <QPointer>
#include <QTextEdit>
#include <functional>
#include <optional>

class QSyntaxHighlighter;

namespace plenwick {

// What a chip field asks of its owner, whose placeholder map gives the codes their meaning.
struct ChipFieldHooks {
    // Whether a code of the text is a chip (has an entry in the owner's map).
    std::function<bool(char16_t code)> isChip;
    // The stored form of a piece of the owner's text: what a copy puts on the clipboard.
    std::function<QString(const QString &text)> storedForm;
    // A stored text read into the owner's text, handing out codes (a paste from elsewhere);
    // none refuses the paste.
    std::function<std::optional<QString>(const QString &stored)> readStored;
    // Names the owner on the clipboard: a paste from the same owner keeps its codes.
    QString instance;
};

// The one chip text field: a QTextEdit over a controller. Each chip is an object character
// (U+FFFC carrying its code, drawn as a chip card); colours and the wavy error underline are
// display formats laid over the characters, outside the undo stack. A re-sync from the
// controller edits only what differs and notifies nothing of its own. Placeholder characters
// and U+FFFC typed or pasted as text are dropped.
class ChipTextField : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString ownerText READ ownerText)
public:
    ChipTextField(
        ChipsInputEditingController *controller, ChipFieldHooks hooks, QWidget *parent = nullptr);
    ~ChipTextField() override;

    ChipsInputEditingController *controller() const { return m_controller; }
    // The owner's text as the document holds it (codes in place of the chips).
    QString ownerText() const;
    // Lines the field shows before it scrolls: from minLines up to maxLines (0: no limit).
    void setLineRange(int minLines, int maxLines);

    // The cell at a text position, or null.
    const CharBlock *cellAt(int position) const;
    // The text position of the chip under a point of the viewport, or -1.
    int chipAt(QPoint viewportPoint) const;

    static constexpr char16_t objectCharacter = 0xFFFC;
    static bool isDroppedCharacter(QChar c);

Q_SIGNALS:
    // A chip was tapped (or F2 pressed just after one); position is its place in the text.
    void chipTapped(int position);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncFromController();
    void documentEdited();
    void redraw();
    void insertOwnerText(QTextCursor &cursor, const QString &text);
    void fitHeight();

    QPointer<ChipsInputEditingController> m_controller;
    ChipFieldHooks m_hooks;
    QSyntaxHighlighter *m_highlighter = nullptr;
    QObject *m_chipObject = nullptr;
    bool m_syncing = false;
    bool m_inContentsChange = false;
    bool m_syncQueued = false;
    int m_minLines = 1;
    int m_maxLines = 0;
};

} // namespace plenwick
