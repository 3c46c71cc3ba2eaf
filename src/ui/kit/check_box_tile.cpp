#include "ui/kit/check_box_tile.h"

#include "ui/kit/pressable.h"

namespace plenwick {

CheckBoxTile::CheckBoxTile(const QString &title, const QString &subtitle, QWidget *parent) :
    ListTile(title, subtitle, nullptr, new QCheckBox, parent),
    m_box(qobject_cast<QCheckBox *>(trailing()))
{
    setObjectName(QStringLiteral("check_box_tile"));
    m_box->setObjectName(QStringLiteral("check_box"));
    // The box has no text of its own: it speaks the tile's title.
    m_box->setAccessibleName(title);
    connect(this, &ListTile::clicked, m_box, &QCheckBox::toggle);
    // The keyboard goes to the box, which speaks as a check box; the row is one stop only.
    makeUnpressable(this);
    connect(m_box, &QCheckBox::toggled, this, &CheckBoxTile::toggled);
}

} // namespace plenwick
