#pragma once

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

namespace plenwick {

// The small before-and-after picture of a table on the stage-type cards: rows of a coloured
// dot (the row's key) and a coloured bar (its data), drawn from a short pattern text.
//
// Pattern: rows separated by ":", each a run of colour letters, optionally followed by "|"
// and a variant ("v2": the bar split in two with a gap, "v3": the bar in three fixed
// colours; anything else draws plain bars). Only a split into exactly two parts sets the
// variant, which then stays with the painter; the rows always come from the first part.
class TableBlock {
public:
    explicit TableBlock(QString pattern);

    const QString &pattern() const { return m_pattern; }
    // None until a paint read one from the pattern.
    const std::optional<QString> &variant() const { return m_variant; }
    // What the picture shows in words, for a screen reader: "Table of 3 rows".
    QString description() const;

    // Filled shapes, no outline, in a canvas of `size`; nothing is clipped.
    void paint(QPainter &painter, QSizeF size);

    // Colour letter to colour; a letter outside it draws nothing and keeps its place.
    static const std::vector<std::pair<QChar, QColor>> &colorsMap();
    static std::optional<QColor> colorOf(QChar letter);

private:
    QString m_pattern;
    std::optional<QString> m_variant;
};

// A widget of a fixed size that paints one TableBlock; its spoken name is the block's
// description.
class TableBlockView : public QWidget {
    Q_OBJECT
public:
    TableBlockView(const QString &pattern, QSize size, QWidget *parent = nullptr);

    const TableBlock &block() const { return m_block; }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TableBlock m_block;
    QSize m_size;
};

} // namespace plenwick
