#pragma once

#include "pipeline/model/enum_names.h"

#include <QString>
#include <array>
#include <string_view>

namespace plenwick {

// The three cell kinds of every table.
enum class ColumnType { text, number, date };

enum class StageType { filter, sort, addColumn, updateColumn, group };

// What loading does with a file cell that does not convert to its column's type.
enum class InvalidOp { stop, skip, setEmpty, setZero, stopD, skipD, setEmptyD };

// The value kinds the editor offers for a column; never stored, derived from the fields.
enum class InputType { text, number, ai, formula, date, api };

enum class ShareInputType { file, emptyFix, empty };

enum class ImageSize { s1, s2, s3, s4, s5, s6, sz };

enum class WebhookMethod { get, post, put, patch, delete_ };

enum class WebhookValueType { statusCode, content, statusAndContent, jsonPath };

template <> struct EnumNames<ColumnType> {
    static constexpr const char *typeName = "ColumnType";
    static constexpr std::array<std::string_view, 3> names = { "text", "number", "date" };
};
template <> struct EnumNames<StageType> {
    static constexpr const char *typeName = "StageType";
    static constexpr std::array<std::string_view, 5> names
        = { "filter", "sort", "addColumn", "updateColumn", "group" };
};
template <> struct EnumNames<InvalidOp> {
    static constexpr const char *typeName = "InvalidOp";
    static constexpr std::array<std::string_view, 7> names
        = { "stop", "skip", "setEmpty", "setZero", "stopD", "skipD", "setEmptyD" };
};
template <> struct EnumNames<InputType> {
    static constexpr const char *typeName = "InputType";
    static constexpr std::array<std::string_view, 6> names
        = { "text", "number", "ai", "formula", "date", "api" };
};
template <> struct EnumNames<ShareInputType> {
    static constexpr const char *typeName = "ShareInputType";
    static constexpr std::array<std::string_view, 3> names = { "file", "emptyFix", "empty" };
};
template <> struct EnumNames<ImageSize> {
    static constexpr const char *typeName = "ImageSize";
    static constexpr std::array<std::string_view, 7> names
        = { "s1", "s2", "s3", "s4", "s5", "s6", "sz" };
};
template <> struct EnumNames<WebhookMethod> {
    static constexpr const char *typeName = "WebhookMethod";
    static constexpr std::array<std::string_view, 5> names
        = { "get", "post", "put", "patch", "delete" };
};
template <> struct EnumNames<WebhookValueType> {
    static constexpr const char *typeName = "WebhookValueType";
    static constexpr std::array<std::string_view, 4> names
        = { "statusCode", "content", "statusAndContent", "jsonPath" };
};

// The pixels of each image size, from a table in declaration order.
struct ImageSizeInfo {
    int width;
    int height;
    int baseSize; // the nominal size class
};
const ImageSizeInfo &imageSizeInfo(ImageSize size);

// "GET", "POST", ... as the editor lists them and the request sends them.
QString webhookMethodName(WebhookMethod method);

} // namespace plenwick
