#pragma once

// The program's data module over a fixture database: a new SQLite file `gages.mdb` in `folder`, made from
// data/schema.sql plus `rows`, with every dataset open, installed as the one DataModule1 and the user data folder.
#include "../platform/db/TestBackends.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"

#include <QTest>

#include <memory>

inline std::unique_ptr<TDataModule1> open_fixture_data_module(const QString &folder, const QStringList &rows)
{
    ProductCodes::UserDataPath = folder + QLatin1Char('/');
    const QString path = folder + QStringLiteral("/gages.mdb");
    testdb::makeSqliteFile(path, rows);
    auto dm = std::make_unique<TDataModule1>();
    DataModule1 = dm.get();
    QString error;
    if (!dm->ADOConnection1.openSqliteFile(path, &error))
        qFatal("cannot open the fixture database %s: %s", qPrintable(path), qPrintable(error));
    dm->open_all_datasets();
    return dm;
}
