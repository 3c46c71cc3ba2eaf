#pragma once

// What the tests of the developer tool's run subcommand write for it and read back.
#include "pipeline/model/export_config.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace plenwick::test {

inline void writeToolFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

inline QByteArray readToolFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// An export of the main table into `fileName` (a formula when it starts with "="), of the
// columns `ids`, on a sheet `sheetName` for a workbook.
inline ExportConfig mainTableExport(const QString &format, const QString &fileName,
    const QStringList &ids, const QString &sheetName)
{
    ExportConfig out(QStringLiteral("__MAIN_TABLE__"), format);
    out.fileName = fileName;
    out.fileNameFormula = fileName.startsWith(u'=');
    out.sheetName = sheetName;
    for (const QString &id : ids) {
        ExportColumnConfig config;
        config.columnId = id;
        out.configs.push_back(config);
    }
    return out;
}

} // namespace plenwick::test
