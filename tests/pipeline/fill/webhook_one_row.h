#pragma once

#include "pipeline/model/runtime_context.h"

#include <memory>

namespace plenwick::webhook_test {

// One text column "name" and one row, "Ada": all that a hook with a fixed address needs.
inline RuntimeContext oneRow()
{
    using namespace Qt::StringLiterals;
    ColumnMap columns;
    columns.set(u"name"_s, { 0, std::make_shared<TableColumn>(u"name"_s, ColumnType::text) });
    RuntimeContext context(columns, nullptr, {}, {});
    context.rows = { TableRow({ u"Ada"_s }) };
    return context;
}

} // namespace plenwick::webhook_test
