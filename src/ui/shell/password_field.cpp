#include "ui/shell/password_field.h"

#include "ui/kit/outlined_text_field.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace plenwick {

OutlinedTextField *makePasswordField(const QString &label, const QString &key, QWidget *parent)
{
    auto *field = new OutlinedTextField({ .label = label }, parent);
    field->setObjectName(key);
    QLineEdit *edit = field->lineEdit();
    edit->setAccessibleName(label);
    edit->setEchoMode(QLineEdit::Password);
    // The field's own transparent background stays; only the mask character is ours.
    edit->setStyleSheet(
        u"QLineEdit { background: transparent; lineedit-password-character: 8226; }"_s);
    return field;
}

} // namespace plenwick
