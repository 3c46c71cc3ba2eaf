#pragma once

#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

namespace plenwick {

class ChipTextField;

inline constexpr int chipObjectType = QTextFormat::UserObject + 36;
// The placeholder code an object character stands for.
inline constexpr int chipCodeProperty = QTextFormat::UserProperty + 36;

// Draws each chip's object character as its card, labelled from the field's cells.
class ChipObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit ChipObject(ChipTextField *field);

    QSizeF intrinsicSize(QTextDocument *, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int position,
        const QTextFormat &format) override;

private:
    QString labelAt(int position) const;

    ChipTextField *m_field;
};

} // namespace plenwick
