#pragma once

#include <QTextBrowser>

namespace plenwick {

// Read-only Markdown, scrollable, on the page's own background, each line `lineHeight`
// times its font's height. Links open nowhere: help texts only name them.
class MarkdownView : public QTextBrowser {
    Q_OBJECT
public:
    explicit MarkdownView(
        const QString &markdown, double lineHeight = 1.0, QWidget *parent = nullptr);
};

} // namespace plenwick
