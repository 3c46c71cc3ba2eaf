#pragma once

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace plenwick {

// What stands above the card of an AI page's trial: after a gap, "Test result" with its
// compact "Run" (objectName runKey) and the two hints on test values and tokens. The caller
// connects the returned Run button.
QPushButton *addTrialResultHeading(QVBoxLayout *layout, const QString &runKey, QWidget *parent);

} // namespace plenwick
