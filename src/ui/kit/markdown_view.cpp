/*
 * Shows Markdown as read-only rich text without frame or background, optionally with wider line
 * spacing.
 */
#include "ui/kit/markdown_view.h"

#include <QTextBlock>
#include <QTextCursor>

namespace plenwick {

MarkdownView::MarkdownView(const QString &markdown, double lineHeight, QWidget *parent) :
    QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Clicked links are reported by signal, not opened here.
    setOpenLinks(false);
    viewport()->setAutoFillBackground(false);
    setMarkdown(markdown);
    if (lineHeight != 1.0) {
        QTextCursor cursor(document());
        // The spacing belongs to the existing blocks, so it follows setMarkdown; 1.5 becomes 150
        // percent.
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(format);
    }
}

} // namespace plenwick
