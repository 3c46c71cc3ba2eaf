/*
 * Holds the editing state of an image request, with small helpers around it. Each prompt is edited
 * in an encoder of its own, both given the same test values; saved reads the encoders back into a
 * configuration, and testRequest turns them into a trial request. The negative prompt is in use
 * exactly while its encoder exists. The helpers supply sizes, costs and demo data, and check
 * whether a picture address lies under a base address.
 */
#include "ui/models/imagen_input_state.h"

#include "pipeline/model/enums.h"

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int64_t standardCost = 6000;
constexpr int64_t proCost = 12000;

// The path of a base address as a folder: "/base/" for "/base" and "/base/".
QString folderOf(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

ImagenInputState::ImagenInputState(ImagenConfig given) : config(std::move(given))
{
    encoder = std::make_shared<ColumnAwareEncoder>(config.prompt, testValues);
    if (config.negativePrompt)
        negativeEncoder = std::make_shared<ColumnAwareEncoder>(*config.negativePrompt, testValues);
}

void ImagenInputState::setNegative(bool on)
{
    // Repeating the current state changes nothing, so typed text survives. Switching off drops
    // that text, and switching on again starts empty.
    if (on == bool(negativeEncoder))
        return;
    if (on) {
        config.negativePrompt = QString();
        negativeEncoder = std::make_shared<ColumnAwareEncoder>(QString(), testValues);
    } else {
        config.negativePrompt.reset();
        negativeEncoder.reset();
    }
}

ImagenConfig ImagenInputState::saved() const
{
    ImagenConfig done = config;
    // Edits live in the encoders, so the prompts in config may be out of date and are overwritten
    // in the copy.
    done.prompt = encoder->toRawText();
    if (negativeEncoder)
        done.negativePrompt = negativeEncoder->toRawText();
    else
        done.negativePrompt.reset();
    return done;
}

Imagen ImagenInputState::testRequest() const
{
    Imagen request;
    request.input.positive = aiTrialPrompt(*encoder);
    request.input.negative = negativeEncoder ? aiTrialPrompt(*negativeEncoder) : QString();
    request.size = config.size;
    request.seed = config.seed;
    request.pro = config.pro;
    return request;
}

const std::vector<ImageSize> &offeredImageSizes()
{
    static const std::vector<ImageSize> sizes { ImageSize::s1 };
    return sizes;
}

QString imageSizeText(ImageSize size)
{
    const ImageSizeInfo &info = imageSizeInfo(size);
    return u"%1 x %2"_s.arg(info.width).arg(info.height);
}

int64_t imageTokenCost(bool pro)
{
    return pro ? proCost : standardCost;
}

bool isImageHostPicture(const QString &address, const QString &baseAddress)
{
    if (address.isEmpty() || baseAddress.isEmpty())
        return false;
    // Strict mode rejects malformed addresses that the default mode would try to repair.
    const QUrl picture(address, QUrl::StrictMode);
    const QUrl base(baseAddress, QUrl::StrictMode);
    if (!picture.isValid() || !base.isValid() || picture.host().isEmpty())
        return false;
    if (!picture.userInfo().isEmpty())
        return false;
    // A port of -1 means that none is written, so an address that spells out the default port
    // differs from one that omits it.
    if (picture.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0
        || picture.host().compare(base.host(), Qt::CaseInsensitive) != 0
        || picture.port(-1) != base.port(-1))
        return false;
    // Decoding comes before the split, so a parent step written as %2e%2e is found too.
    const QString path = picture.path(QUrl::FullyDecoded);
    if (path.split(u'/').contains(u".."_s))
        return false;
    // The added slash makes the match end at a folder: with base path /img, /img/a.png passes and
    // /imgs/a.png does not.
    return path.startsWith(folderOf(base.path(QUrl::FullyDecoded)));
}

QUrl demoPictureAddress(const QString &baseAddress, int n, bool pro)
{
    QString base = baseAddress;
    // Trailing slashes are all removed, so exactly one stands before demo; n 2 with pro set ends
    // in /demo/imagen-2-pro.png.
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + u"/demo/imagen-%1-%2.png"_s.arg(n).arg(pro ? u"pro"_s : u"standard"_s));
}

const QStringList &demoPrompts()
{
    static const QStringList prompts {
        u"A photo of a Corgi dog riding a bike in Central Park. It is wearing sunglasses and a "
        "beach hat. There is a star on the hat."_s,
        u"A robin darts from a spray of ivy to the top of an old garden wall, its red breast "
        "bright against the grey stone. It throws back its head and sings, as if to show the "
        "whole garden what it can do."_s,
        u"A photograph of a stately library entrance with the words 'Plenwick' carved into the "
        "stone."_s,
        u"Lime green shimmer splash of water against a dark background . The splash is in the "
        "center of the image and shaped to form the word \u2018 Matrix\u2019."_s,
        u"Capture the timeless charm of a vintage yellow car nestled beneath the vibrant canopy "
        "of a red maple tree."_s,
    };
    return prompts;
}

} // namespace plenwick
