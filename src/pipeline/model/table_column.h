#pragma once

#include "pipeline/model/autofill_config.h"
#include "pipeline/model/enums.h"
#include "pipeline/model/imagen_config.h"
#include "pipeline/model/webhook_config.h"
#include "platform/json_writer.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace plenwick {

class JsonReader;

// The description of one column or variable. Documents and stage contexts hold columns through
// shared pointers: a context copy shows the same column objects as its source.
class TableColumn {
public:
    QString id;
    ColumnType type = ColumnType::text;
    QString name;
    bool formula = false; // `value` holds a formula ("=...")
    bool extra = false; // kept and stored; nothing depends on it
    QString value; // constant, formula, or date expression of a filled column
    QString format; // format code (number) or date template (date)
    QString locale; // goes with a date template
    // At most one of the three fillers is set at a time.
    std::optional<AutofillConfig> autofill;
    std::optional<ImagenConfig> imagen;
    std::optional<WebhookConfig> webhook;
    std::optional<QStringList> options; // allowed values of a text variable

    // A column with a new random id.
    TableColumn(QString name, ColumnType type);
    TableColumn(QString name, ColumnType type, QString id);

    // A copy that shares nothing mutable with this column.
    TableColumn clone() const { return *this; }
    // Clears the value source; id, type, name, extra, format, locale and options stay.
    void reset();
    // Sets the column up for a value kind the editor offers; the type never changes.
    void changeInputType(InputType kind);

    static TableColumn fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const TableColumn &) const = default;
};

using ColumnPtr = std::shared_ptr<TableColumn>;
using ColumnList = std::vector<ColumnPtr>;

} // namespace plenwick
