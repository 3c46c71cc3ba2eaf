#include "formula/functions/json_functions.h"

#include "formula/evaluate_exception.h"
#include "formula/functions/text_arguments.h"
#include "formula/json_value.h"
#include "platform/json_reader.h"
#include "platform/jsonpath/jsonpath_query.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Valid JSON is read as it stands: replacing \" first would break a string that holds an
// escaped quote (["a\",\"b"] is one string).
nlohmann::ordered_json readDocument(const QString &text)
{
    try {
        return readJson(text);
    } catch (const JsonTextError &asItStands) {
        if (!text.contains(u"\\\""))
            throw EvaluationError::format(QString::fromUtf8(asItStands.what()));
        try {
            return readJson(QString(text).replace(u"\\\""_s, u"\""_s));
        } catch (const JsonTextError &) {
            throw EvaluationError::format(QString::fromUtf8(asItStands.what()));
        }
    }
}

} // namespace

Value JSONPath::value(const Arguments &args, const EvalContext &context, CallState &) const
{
    const QString path = defaultTextArgument(args, 1, context);
    const QString json = defaultTextArgument(args, 0, context);
    std::shared_ptr<const JsonPathQuery> query;
    try {
        query = JsonPathQuery::cached(path);
    } catch (const JsonPathError &error) {
        throw EvaluationError::format(QString::fromUtf8(error.what()));
    }
    const nlohmann::ordered_json document = readDocument(json);
    try {
        const QString text = selectionText(query->select(document), json.size());
        // Writing out more than the document is made, as a repeated text is.
        context.chargeMade(std::max<qsizetype>(text.size() - json.size(), 0));
        return text;
    } catch (const JsonPathLimitError &error) {
        throw EvaluationError::range(QString::fromUtf8(error.what()));
    }
}

} // namespace plenwick
