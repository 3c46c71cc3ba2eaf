/*
 * Picks the tutorial's Markdown, fills in its link, finds its pictures and works out the size to
 * draw them at.
 */
#include "ui/models/tutorial_text.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick {

QString tutorialAssetName(bool wide)
{
    return wide ? u"tutorial/beginner_wide.md"_s : u"tutorial/beginner_narrow.md"_s;
}

QString fillTutorialText(QString markdown, const QString &tutorialsPage)
{
    return markdown.replace(tutorialsPageMark, tutorialsPage);
}

QStringList tutorialPictures(const QString &markdown)
{
    // An image is "![alt](address)"; the alt text holds no "]" in our texts.
    static const QRegularExpression image(uR"(!\[[^\]]*\]\(([^)\s]+)\))"_s);
    QStringList addresses;
    for (const QRegularExpressionMatch &match : image.globalMatch(markdown))
        addresses.append(match.captured(1));
    return addresses;
}

QSize fittedPictureSize(QSize natural, int available)
{
    // Covers a width or height of zero or less, which would break the clamp and the division
    // below.
    if (natural.isEmpty())
        return natural;
    const int width = std::clamp(available, 1, natural.width());
    // 1200 x 800 in a column of 600 gives 800 * 600 / 1200 = 400. The product is 64-bit so that it
    // cannot overflow, and a very flat picture keeps one pixel.
    const int height = std::max(1, int(qint64(natural.height()) * width / natural.width()));
    return { width, height };
}

} // namespace plenwick
