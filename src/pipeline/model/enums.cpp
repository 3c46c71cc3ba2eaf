#include "pipeline/model/enums.h"

namespace plenwick {

namespace {

constexpr InvalidOpInfo invalidOps[] = {
    { u"Stop execution", ColumnType::number },
    { u"Skip row", ColumnType::number },
    { u"Set to empty", ColumnType::number },
    { u"Set to 0", ColumnType::number },
    { u"Stop execution", ColumnType::date },
    { u"Skip row", ColumnType::date },
    { u"Set to empty", ColumnType::date },
};

constexpr const char16_t *inputTypeLabels[]
    = { u"Text", u"Number", u"AI", u"Formula", u"Date", u"API" };

constexpr const char16_t *shareInputTypeLabels[]
    = { u"File", u"Empty Table (Fixed row count)", u"Empty Table (User input row count)" };

constexpr ImageSizeInfo imageSizes[] = {
    { 1024, 1024, 1024 },
    { 512, 512, 512 },
    { 1280, 768, 1024 },
    { 640, 384, 512 },
    { 768, 1280, 1024 },
    { 384, 640, 512 },
    { 1173, 640, 1024 },
};

constexpr const char16_t *webhookMethodNames[] = { u"GET", u"POST", u"PUT", u"PATCH", u"DELETE" };

} // namespace

const InvalidOpInfo &invalidOpInfo(InvalidOp op)
{
    return invalidOps[size_t(op)];
}

QString inputTypeLabel(InputType type)
{
    return QString::fromUtf16(inputTypeLabels[size_t(type)]);
}

QString shareInputTypeLabel(ShareInputType type)
{
    return QString::fromUtf16(shareInputTypeLabels[size_t(type)]);
}

const ImageSizeInfo &imageSizeInfo(ImageSize size)
{
    return imageSizes[size_t(size)];
}

QString webhookMethodName(WebhookMethod method)
{
    return QString::fromUtf16(webhookMethodNames[size_t(method)]);
}

} // namespace plenwick
