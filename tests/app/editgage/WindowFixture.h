#pragma once

// The program started in-process as main() starts it, over a temporary user data folder with a fixture database,
// logged in as `user` ("tester" holds every permission, "viewer" none). Every message and modal dialog is answered
// by the test: messages are logged and answered with `answer`; dialogs go to `dialogs` (default: Rejected).
#include "app/common/SubstitutePath.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Startup.h"
#include "app/ui/StartupHooks.h"
#include "platform/grid/InspectorBar.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/DialogSeam.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/ui/FixtureDatabase.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

namespace editgagefixture {

class Window
{
public:
    QList<seam::Question> questions;
    int answer = 1;
    std::function<int(QDialog &)> dialogs = [](QDialog &) { return int(QDialog::Rejected); };
    QStringList chosenFiles;   // what the file chooser answers, first to last ("" once they run out)
    QStringList filterAsked;   // the filter of each file chooser call
    QString user = QStringLiteral("tester");

    Window()
    {
        using namespace TarnwickTypes;
        dir_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(folder());
        qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());
        gage_edited = status_edited = auto_save = no_database = posting_blocked = pages_enabled = false;
        startup_done = layout_ready = use_pictures = false;
        database_type = dtAccess;
        current_page = new_page = previous_page = mpOverdue;
        sql_dialect = sdAccess;
        serial_prefix.clear();
        current_field_name.clear();
        remembered_gage_id = 0;
        SubstitutePath::SubstitutePathsOn = false;
        SubstitutePath::PathFromPrefixes = {};
        SubstitutePath::PathToPrefixes = {};
        seam::setAnswerer([this](const seam::Question &question, QString *) {
            questions.append(question);
            return answer;
        });
        seam::setDialogRunner([this](QDialog &dialog) { return dialogs(dialog); });
        seam::setFileChooser([this](const QString &, const QString &filter) {
            filterAsked << filter;
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        });
        LoginDialog::setAnswerer([this](QString *name, QString *password) {
            *name = user;
            password->clear();
            return true;
        });
    }

    ~Window()
    {
        if (started_)
            finish_application();
        seam::setAnswerer({});
        seam::setDialogRunner({});
        seam::setFileChooser({});
        LoginDialog::setAnswerer({});
    }

    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }
    QString path(const QString &name) const { return dir_->path() + QLatin1Char('/') + name; }

    // Makes the database (schema, the two users, then `sql`), writes the settings and starts; false on failure.
    bool start(const QStringList &sql, const QString &settings = {})
    {
        fixture::Database db;
        QString error;
        if (!db.create(folder() + QStringLiteral("gages.mdb"), &error) || !db.addUser(QStringLiteral("tester"), &error)
            || !db.run("INSERT INTO users (loginname, fullname, password, enabled) VALUES ('viewer', 'viewer', '', -1)",
                       &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        for (const QString &statement : sql) {
            if (!db.run(statement.toUtf8(), &error)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(error));
                return false;
            }
        }
        QFile file(folder() + QStringLiteral("Tarnwick.ini"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\n%1")
                       .arg(settings).toUtf8());
        file.close();
        started_ = true;
        const StartResult result = start_application({QStringLiteral("tarnwick")});
        return !result.quit && MainForm;
    }

    QStringList titles() const
    {
        QStringList list;
        for (const seam::Question &question : questions)
            list << question.title;
        return list;
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    bool started_ = false;
};

// Clicks the ribbon's tab of `page`, as the user does.
inline void click_tab(int page)
{
    QTabBar *tabs = MainForm->AdvToolBarPager1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    QCOMPARE(MainForm->Notebook1->currentIndex(), page);
}

// Types `text` over the Edit Gage row of `field`, as the user does; the row is left as it is.
inline void type_in_row(const QString &field, const QString &text)
{
    InspectorBar *grid = EditGagePage->cxDBVerticalGrid1;
    const int row = grid->rowOfField(field);
    QVERIFY2(row >= 0, qPrintable(field));
    QWidget *editor = grid->editor(row);
    auto *edit = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace editgagefixture
