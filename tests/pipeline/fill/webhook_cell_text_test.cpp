#include "pipeline/fill/webhook_cell_text.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

struct CellCase {
    const char *label;
    WebhookValueType valueType;
    int status;
    QByteArray body;
    QString jsonPath;
    bool strip;
    QString cell;
};

class WebhookCellText : public testing::TestWithParam<CellCase> {};

TEST_P(WebhookCellText, ByValueType)
{
    const CellCase &c = GetParam();
    WebhookConfig config;
    config.valueType = c.valueType;
    config.jsonPath = c.jsonPath;
    config.strip = c.strip;
    EXPECT_EQ(webhookCellText(config, { c.status, c.body }), c.cell);
}

using enum WebhookValueType;

INSTANTIATE_TEST_SUITE_P(Webhook, WebhookCellText,
    testing::Values(CellCase { "status", statusCode, 201, "ignored", {}, false, u"201"_s },
        CellCase { "statusIgnoresStrip", statusCode, 404, "<b>x</b>", {}, true, u"404"_s },
        CellCase { "content", content, 200, "caf\xc3\xa9", {}, false, u"café"_s },
        CellCase { "contentStripped", content, 200, "<h1>Title</h1><style>h1{}</style>", {}, true,
            u"Title"_s },
        CellCase { "contentEmpty", content, 204, "", {}, false, u""_s },
        CellCase { "statusAndJson", statusAndContent, 200, "{ \"a\" : [1, 2.50, true] }", {}, false,
            uR"({"status_code":200,"content":{"a":[1,2.5,true]}})"_s },
        CellCase { "statusAndText404", statusAndContent, 404, "not \"here\"", {}, false,
            uR"({"status_code":404,"content":"not \"here\""})"_s },
        CellCase { "statusAndEmpty", statusAndContent, 500, "", {}, false,
            uR"({"status_code":500,"content":""})"_s },
        CellCase { "statusAndStripped", statusAndContent, 200, "<p>7</p>", {}, true,
            uR"({"status_code":200,"content":7})"_s },
        CellCase { "pathTwoNumbers", jsonPath, 200, "{\"v\":[1,2]}", u"$.v[*]"_s, false, u"1,2"_s },
        CellCase { "pathNoMatch", jsonPath, 200, "{\"v\":[]}", u"$.w"_s, false, u""_s },
        CellCase {
            "pathText", jsonPath, 200, "{\"name\":\"Ada, L\"}", u"$.name"_s, false, u"Ada, L"_s },
        CellCase { "pathMixed", jsonPath, 200,
            "[1, 2.0, 1e-7, 1e21, \"t\", null, false, [\"a\", 1], {\"k\": \"v\", \"n\": []}]",
            u"$[*]"_s, false, u"1,2.0,1e-7,1e+21,t,null,false,[a, 1],{k: v, n: []}"_s },
        CellCase { "pathRecursive", jsonPath, 200, "{\"a\":{\"id\":1},\"b\":[{\"id\":2}]}",
            u"$..id"_s, false, u"1,2"_s },
        CellCase { "pathFilter", jsonPath, 200, "[{\"p\":3,\"n\":\"x\"},{\"p\":9,\"n\":\"y\"}]",
            u"$[?@.p > 5].n"_s, false, u"y"_s }),
    [](const auto &info) { return std::string(info.param.label); });

struct WebhookCellTextFailureCase {
    const char *label;
    QByteArray body;
    QString jsonPath;
};

class WebhookCellTextFailure : public testing::TestWithParam<WebhookCellTextFailureCase> {};

TEST_P(WebhookCellTextFailure, Throws)
{
    WebhookConfig config;
    config.valueType = jsonPath;
    config.jsonPath = GetParam().jsonPath;
    EXPECT_ANY_THROW(webhookCellText(config, { 200, GetParam().body }));
}

INSTANTIATE_TEST_SUITE_P(Webhook, WebhookCellTextFailure,
    testing::Values(WebhookCellTextFailureCase { "bodyNotJson", "<html>", u"$"_s },
        WebhookCellTextFailureCase { "emptyBody", "", u"$"_s },
        WebhookCellTextFailureCase { "badQuery", "{}", u"$["_s },
        WebhookCellTextFailureCase { "queryWithoutRoot", "{}", u"a.b"_s },
        // Selections that would write the reply out many times over, or never end.
        WebhookCellTextFailureCase { "pathNamingALargeNodeOften",
            "[\"" + QByteArray(65'536, 'x') + "\"]", u"$[0"_s + u",0"_s.repeated(40) + u"]"_s },
        WebhookCellTextFailureCase { "pathMultiplyingSelectors",
            QByteArray(16, '[') + "1" + QByteArray(16, ']'),
            u"$"_s + u"[*,*,*,*,*,*,*,*]"_s.repeated(12) }),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
