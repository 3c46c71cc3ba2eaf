#include "ui/kit/picture_decoding.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The size to decode a picture of `size` at so that it fits `box`; never larger than it is.
QSize fittedSize(QSize size, QSize box)
{
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    const QSize fitted = size.scaled(box, Qt::KeepAspectRatio);
    // A very thin picture must not round down to no pixels.
    return { std::max(fitted.width(), 1), std::max(fitted.height(), 1) };
}

} // namespace

DecodedPicture decodePicture(const QByteArray &bytes, QSize box)
{
    // Process-wide; set before every decode, so no earlier setting can widen it.
    QImageReader::setAllocationLimit(pictureAllocationLimit);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return { {}, u"the reply is not a picture"_s };
    const QSize size = reader.size();
    if (size.isValid()) {
        if (qint64(size.width()) * size.height() > maxPicturePixels) {
            return { {},
                u"the picture claims %1 x %2 pixels, too many to show"_s.arg(size.width())
                    .arg(size.height()) };
        }
        if (!box.isEmpty())
            reader.setScaledSize(fittedSize(size, box));
    }
    QImage image = reader.read();
    if (image.isNull())
        return { {}, u"the picture could not be read: %1"_s.arg(reader.errorString()) };
    // A decoder that gave no size beforehand made the image whole; it is fitted now.
    if (!box.isEmpty() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(
            fittedSize(image.size(), box), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return { std::move(image), {} };
}

} // namespace plenwick
