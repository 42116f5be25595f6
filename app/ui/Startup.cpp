#include "app/ui/Startup.h"

#include "app/common/CrashFields.h"
#include "app/common/ProductCodes.h"
#include "app/common/ProductIdentity.h"
#include "app/data/DataBaseInit.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/StatusList.h"
#include "app/ui/settings/AboutUnit.h"
#include "app/ui/dialogs/ActiveUnit.h"
#include "app/ui/dialogs/BlankMemoUnit.h"
#include "app/ui/dialogs/IconUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/dialogs/MemoUnit.h"
#include "app/ui/mail/OverdueEmail.h"
#include "app/ui/scan/ScanUnit.h"
#include "app/ui/scripting/ScriptHostLink.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "app/ui/dialogs/SingleImageUnit.h"
#include "app/ui/settings/StatusListPage.h"
#include "app/ui/layouts/StatusListSource.h"
#include "platform/ini/ReplaceFile.h"
#include "platform/system/MessageSeam.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QTimer>

namespace {

bool is_sendmail(const QString &argument)
{
    return argument.toLower() == QStringLiteral("/sendmail");
}

template<typename T>
void destroy(T *&instance)
{
    delete instance;
    instance = nullptr;
}

}  // namespace

void prepare_platform(int argc, char *argv[])
{
    crashreport::install(fallback_crash_folder());
    if (argc < 2 || !is_sendmail(QString::fromLocal8Bit(argv[1])))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

StartResult start_application(const QStringList &arguments, StartReading reading)
{
    // Nobody is there to click in the headless run: every message goes to standard error.
    const bool headless = arguments.size() > 1 && is_sendmail(arguments.at(1));
    if (headless && !seam::hasAnswerer())
        seam::setAnswerer(seam::stderrAnswerer());

    ProductCodes::UserDataPath = InitProductIdentity();
    AddBugReportFields(!headless);   // nobody to ask in the headless run: its reports wait for the next start
    install_overdue_email();
    install_script_host();

    DataModule1 = new TDataModule1;
    DataModule1->DataModuleCreate();
    create_security_components(DataModule1);

    status_list = new TStatusList;   // before the window: its status menu and the grids' status editors follow it
    StatusListSource::captions = [] {
        QStringList captions;
        for (int n = 0; n < 10; ++n)
            captions << status_list->caption(n);
        return captions;
    };
    StatusListSource::icon = [](int n) { return n >= 0 && n < 10 ? QIcon(status_list->image(n)) : QIcon(); };
    MainForm = new TMainForm;
    MainWindow = MainForm;
    const TMainForm::StartOutcome outcome = MainForm->FormCreate(arguments, reading == StartReading::OverdueFirst);

    SecurityForm = new TSecurityForm(uilSecurityManager1);   // never shown: no parent window
    // Without a database nobody logs in: every permission is applied as denied, which leaves the database settings
    // reachable (they stay so while `no_database` is set) and nothing else that needs data.
    if (!outcome.quit && !DataModule1->database_connected())
        SecurityForm->uilFormPolicy1.apply();
    MemoForm = new TMemoForm(MainForm);
    BlankMemoForm = new TBlankMemoForm(MainForm);
    SingleImage = new TSingleImage(MainForm);
    IconForm = new TIconForm(MainForm);
    install_status_page(*MainForm, *status_list);
    ActiveForm = new TActiveForm(MainForm);
    ScanForm = new TScanForm(MainForm);
    AboutBox = new TAboutBox(MainForm);
    DataInitModule = new TDataInitModule;

    return StartResult{outcome.quit, outcome.exitCode};
}

void finish_application()
{
    destroy(DataInitModule);
    destroy(AboutBox);
    destroy(ScanForm);
    destroy(ActiveForm);
    destroy(IconForm);
    destroy(SingleImage);
    destroy(BlankMemoForm);
    destroy(MemoForm);
    destroy(SecurityForm);
    destroy(MainForm);
    MainWindow = nullptr;
    free_security_components();
    destroy(DataModule1);
    StatusListSource::captions = nullptr;
    StatusListSource::icon = nullptr;
    destroy(status_list);
}

namespace {

// For checking a build without a screen: TARNWICK_GRAB_WINDOW=<file.png> saves the shown window and ends the run.
void grab_window_when_asked()
{
    const QString file = qEnvironmentVariable("TARNWICK_GRAB_WINDOW");
    if (file.isEmpty())
        return;
    QTimer::singleShot(500, MainForm, [file] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        MainForm->grab().save(&buffer, "PNG");
        replace_file(file, png, false, nullptr);
        QApplication::quit();
    });
}

}  // namespace

int run_application(const QStringList &arguments)
{
    const StartResult start = start_application(arguments, StartReading::OverdueFirst);
    int exitCode = start.exitCode;
    if (!start.quit) {
        MainForm->show();
        grab_window_when_asked();
        exitCode = QApplication::exec();
    }
    finish_application();
    return exitCode;
}
