#pragma once

#include <QWidget>
#include <functional>

namespace plenwick {

class ChipsInputEditingController;
class ColumnAwareTextField;

// Builds a prompt field over a controller: the inline one, or the copy the full-height
// sheet edits.
using PromptFieldBuilder
    = std::function<ColumnAwareTextField *(ChipsInputEditingController *controller)>;

// A prompt field in a frame (grey border, corner radius 10, a raised surface). Narrow, an
// "Open full size" button (objectName "prompt_full_size") at its bottom right opens the same
// field full height over a copy of its text; "Close" there puts the copy's text into the
// inline field, any other way out puts the inline text back.
class PromptFrame : public QWidget {
    Q_OBJECT
public:
    PromptFrame(PromptFieldBuilder builder, bool wide, QWidget *parent = nullptr);

    ColumnAwareTextField *field() const { return m_field; }
    void openFullSize();

private:
    PromptFieldBuilder m_builder;
    ColumnAwareTextField *m_field = nullptr;
};

} // namespace plenwick
