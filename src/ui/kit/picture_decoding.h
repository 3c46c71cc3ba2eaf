#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace plenwick {

// The most pixels a downloaded picture may claim in its header: well above a camera's photo,
// far below what a forged header can ask for (30,000 x 30,000 pixels would take 3.6 GB).
constexpr qint64 maxPicturePixels = 24'000'000;
// The toolkit's own limit on one decoded image, in MiB: the pixel bound at four bytes a pixel,
// for the decoders that cannot tell the size before decoding.
constexpr int pictureAllocationLimit = 128;

struct DecodedPicture {
    QImage image;
    // Why there is no image ("" when there is one).
    QString failure;
};

// A downloaded picture decoded no larger than `box` (in device pixels), its aspect ratio
// kept; a smaller picture keeps its size. The header's size decides the decoded size before
// any pixel is decoded, so a decoder that can scale never makes the full image; a header
// that claims more than maxPicturePixels is refused without decoding.
DecodedPicture decodePicture(const QByteArray &bytes, QSize box);

} // namespace plenwick
