/*
 * Sets up and tears down the running program for settings-frame tests. `prepare` creates a fresh
 * temporary folder and resets the program's global page and save flags. It also installs answerers
 * that record questions and log in as `user`, writes the optional Tarnwick.ini and builds the
 * fixture database with two users and one gage. `start` launches the program and shows its main
 * window, and `finish` closes it and clears every hook and seam. The order is `prepare`,
 * optionally `start`, then `finish`; `folder`, `iniPath` and `iniBytes` need `dir_`, which only
 * exists between `prepare` and `finish`.
 */
#pragma once

// The running program on a fixture database, for tests of the settings frame: a user data folder in a temporary
// folder, the message seam recording every question and answering Yes/OK, the login answering as "tester" (every
// permission) or "viewer" (none), the default script not compiled at the login.
#include "app/data/DataUnit1.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/data/TarnwickTypes.h"
#include "app/common/ProductCodes.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Startup.h"
#include "app/ui/StartupHooks.h"
#include "app/data/DataUnit1Security.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/DialogSeam.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/ui/FixtureDatabase.h"
#include "tests/support/SeamTitles.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class FrameFixture
{
public:
    // A fresh user data folder with the fixture database and, unless `ini` is null, this Tarnwick.ini.
    bool prepare(const char *ini = "")
    {
        // A new temporary folder for each call; `folder()` depends on it, so it must exist before
        // the next line.
        dir_ = std::make_unique<QTemporaryDir>();
        if (!QDir().mkpath(folder()))
            return false;
        qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());
        using namespace TarnwickTypes;
        pages_enabled = startup_done = layout_ready = false;
        current_page = new_page = previous_page = mpOverdue;
        status_list_changed = recompile_default_script = auto_save = false;
        language_file_at_save.clear();
        questions.clear();
        user = QStringLiteral("tester");
        seam::setAnswerer([this](const seam::Question &question, QString *) {
            questions << question;
            return question.kind == seam::Question::AppMessage ? 6 : 1;
        });
        LoginDialog::setAnswerer([this](QString *name, QString *password) {
            *name = user;
            password->clear();
            return true;
        });
        startup_hooks::compile_default_script = [] {};
        // The default "" writes an empty Tarnwick.ini, while a null pointer writes none.
        if (ini)
            testfiles::writeFile(iniPath(), QByteArray(ini));
        fixture::Database db;
        QString error;
        // The chain stops at the first failing step; the error text is not passed on.
        return db.create(folder() + QStringLiteral("gages.mdb"), &error) && db.addUser(QStringLiteral("tester"), &error)
               && db.addUser(QStringLiteral("viewer"), &error, false)
               && db.addGage(QStringLiteral("G-1"), -3, true, 12, 0, 0, 0, &error);
    }

    bool start()
    {
        // Set before launching, so `finish` shuts the program down even when start-up quits or the
        // window never appears.
        started_ = true;
        if (start_application({QStringLiteral("tarnwick")}).quit)
            return false;
        MainForm->resize(1100, 800);
        MainForm->show();
        return QTest::qWaitForWindowExposed(MainForm);
    }

    void finish()
    {
        if (started_)
            finish_application();
        started_ = false;
        ScriptAfterCalibration::compile_script = {};
        ScriptAfterCalibration::run_script = {};
        startup_hooks::compile_default_script = {};
        startup_hooks::show_calibration = {};
        startup_hooks::setup_grids = {};
        seam::setAnswerer({});
        seam::setDialogRunner({});
        seam::setFileChooser({});
        seam::setColorChooser({});
        LoginDialog::setAnswerer({});
        // Reset last; this deletes the folder and makes `folder()` unusable until the next
        // `prepare`.
        dir_.reset();
    }

    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }
    QString iniPath() const { return folder() + QStringLiteral("Tarnwick.ini"); }
    QByteArray iniBytes() const
    {
        QFile f(iniPath());
        // Empty when the file is missing or cannot be read.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TFrame1 *frame() const { return MainForm->Frame11; }
    QStringList titles() const { return testseam::titles(questions); }
    // Opens the settings view as the File button does.
    void openView() const
    {
        // Clicked only while the menu is closed, so a second call does not toggle it shut.
        if (!MainForm->AdvToolBarPager1->isApplicationMenuOpen())
            MainForm->AdvToolBarPager1->fileButton()->click();
    }

    QList<seam::Question> questions;
    QString user;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    bool started_ = false;
};
