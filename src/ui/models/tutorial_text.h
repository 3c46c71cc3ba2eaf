#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace plenwick {

// The tutorial's Markdown names the address of its closing link with this mark, so the text
// follows the deployment's tutorials page.
inline const QString tutorialsPageMark = QStringLiteral("{{tutorialsPage}}");

// The built-in text of one variant, as it lies under "assets/": wide says "Click" and shows
// the wide pages, narrow says "Tap" and shows the phone-sized ones.
QString tutorialAssetName(bool wide);

// The Markdown with every mark replaced by tutorialsPage.
QString fillTutorialText(QString markdown, const QString &tutorialsPage);

// The addresses of the pictures that markdown shows ("![..](address)"), in order.
QStringList tutorialPictures(const QString &markdown);

// The size a picture of natural size is drawn at in a column available wide: the full width
// of the column at most, never larger than the picture itself, aspect kept.
QSize fittedPictureSize(QSize natural, int available);

} // namespace plenwick
