#pragma once

#include <QString>

class QWidget;

namespace plenwick {

class OutlinedTextField;

// An outlined field whose characters show only as "•", named key, its label its accessible
// name.
OutlinedTextField *makePasswordField(const QString &label, const QString &key, QWidget *parent);

} // namespace plenwick
