#pragma once

// A user data folder with a gage database for the script host's tests, the data module connected to it, and the
// message seam recording every question. Scripts are compiled and run through the host's own operations.
#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/scripting/CalibrationScript.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/scripting/ScriptRun.h"
#include "tests/app/ui/FixtureDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace hostfixture {

class Host
{
public:
    // `extraSql` runs on the fresh database before the data module connects.
    bool setUp(const QByteArray &extraSql = {})
    {
        dir_ = std::make_unique<QTemporaryDir>();
        folder = dir_->path() + QStringLiteral("/userdata/");
        QDir().mkpath(folder);
        ProductCodes::UserDataPath = folder;
        QFile ini(folder + QStringLiteral("Tarnwick.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\n");
        ini.close();
        fixture::Database db;
        QString error;
        if (!db.create(folder + QStringLiteral("gages.mdb"), &error) || (!extraSql.isEmpty() && !db.run(extraSql, &error))) {
            qWarning() << error;
            return false;
        }
        questions.clear();
        seam::setAnswerer([this](const seam::Question &question, QString *) {
            questions.append(question);
            return 1;
        });
        module_ = std::make_unique<TDataModule1>();
        DataModule1 = module_.get();
        module_->DataModuleCreate();
        if (!module_->database_connected())
            return false;
        module_->open_all_datasets();
        CalibrationScript::create_script_engine();
        return true;
    }

    void tearDown()
    {
        CalibrationScript::free_script_engine();
        DataModule1 = nullptr;
        module_.reset();
        seam::setAnswerer({});
        dir_.reset();
    }

    // Compiles and runs `text`; false when it does not compile.
    bool run(const QString &text)
    {
        if (CalibrationScript::compile_script(text) != 0)
            return false;
        CalibrationScript::run_script();
        return true;
    }

    QStringList printed() const { return scriptrun::printed(); }

    QVariant value(const QString &sql)
    {
        return module_->ADOConnection1.scalar(sql);
    }

    QStringList texts() const { return scriptrun::messages(questions); }

    QString folder;
    QList<seam::Question> questions;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TDataModule1> module_;
};

}  // namespace hostfixture
