/*
 * Builds widget trees named like the program's main window, its popup menus and a settings frame,
 * then registers them with the security components. A user is then logged in against a SQLite
 * security database with chosen grants. state() reads each named control back as text in the same
 * form as the expectation, so table() can compare a whole list in one QCOMPARE and show every
 * mismatch at once. init creates the database, data module, security components, pages and
 * TSecurityForm, and cleanup tears them down again. The other tests cover pages registered late or
 * before the form exists, logout, the login button, permission queries and grids whose editing
 * follows the grants.
 */
#include "tests/platform/security/SecurityTestDatabase.h"

#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "platform/grid/GridView.h"
#include "platform/security/LoginDialog.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The widgets are created bare. Only these object names tie them to the permission table, and
// control() finds them again by name.
const QStringList kMainButtons{
    "CheckinButton", "CheckOutButton", "SaveNewCalibrationButton", "EditGageButton", "EditGridButton",
    "GenerateSerialButton", "AddNewGageButton", "CopytoNewGageButton", "DeleteRowButton"};
// Grids are plain QTableViews here. The option checks in state() read the dynamic properties that
// the permissions write on them.
const QStringList kMainGrids{"cxFindGageGridDBTableView1", "cxDBVerticalGrid1", "cxCalibrationHistoryGridDBTableView1"};
// The popup items are QActions in a single menu. state() reads their enabled property like any
// widget's.
const QStringList kPopupItems{
    "FindGageCheckInPopup", "FindGageCheckOutPopup", "FindGageOutforCalibrationPopup", "OverdueCheckOutPopup",
    "OverdueOutforCalibrationPopup", "FindGageEditGridPopup", "FindGageEditGagePopup", "OverdueEditGagePopup",
    "InspectorGetFilenamePopup", "FindGagePermanentMachinePopup", "TestPointAddRowPopup", "FindGageDeleteRowPopup",
    "TestPointDeleteRowPopup", "DeleteRowCalibrationHistoryPopup", "CalibrationHistoryEditGridPopup"};
const QStringList kFrameCheckboxes{
    "CheckInCheckbox", "CheckOutCheckbox", "CalibrateCheckBox", "EditGageCheckbox", "AddNewGageCheckbox",
    "DeleteGageCheckbox", "EditCalibrationHistoryCheckbox", "AdministrationCheckBox", "SettingsCheckbox",
    "EditReportsCheckbox", "AutoLogonCheckbox"};
// Settings items are tool buttons, checked for shown or hidden rather than enabled.
const QStringList kSettingsItems{"SettingsDatabase", "SettingsReports", "SettingsTables", "SettingsLabels",
                                 "SettingsCalibration", "SettingsStatus", "SettingsOther"};
const QStringList kFrameButtons{
    "AdministrationButton", "AddDatabaseFieldButton", "DeleteDatabaseFieldButton", "CleanDatabaseButton",
    "SettingsDatabaseSaveButton", "CalibrationSaveButton", "ReportsSaveButton", "LabelsSaveButton",
    "AddGageFieldButton", "DeleteGageFieldButton", "AddCalibrationFieldButton", "DeleteCalibrationFieldButton",
    "EditOverdueReportButton", "EditGageReportButton", "EditCalibrationReportButton", "EditCalibrationHistoryButton",
    "EditCheckoutButton", "EditLabelReportButton"};
const QStringList kFrameGrids{"cxGageFieldsGrid1DBTableView1", "cxCalibrationFieldsDBTableView1"};

// The page owns each new widget through its parent and deletes it with the page. A name used twice
// gives two widgets, and findChild returns one of them.
template<typename W> void addNamed(QWidget *page, const QStringList &names)
{
    for (const QString &name : names) {
        auto *widget = new W(page);
        widget->setObjectName(name);
    }
}

// The controls of the main window as the permissions see them: buttons, grids, the inspector and a test point grid.
std::unique_ptr<QWidget> makeMainPage()
{
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("MainForm"));
    addNamed<QPushButton>(page.get(), kMainButtons);
    addNamed<QTableView>(page.get(), kMainGrids);
    addNamed<QTableWidget>(page.get(), {"TestPointGrid"});
    addNamed<QLineEdit>(page.get(), {"CalibrationInspectorBar"});
    return page;
}

// The data module's popup menus.
std::unique_ptr<QWidget> makePopups()
{
    // The holder owns the menu, and each action is named after its own text.
    auto holder = std::make_unique<QWidget>();
    auto *menu = new QMenu(holder.get());
    menu->setObjectName(QStringLiteral("FindGagePopup"));
    for (const QString &name : kPopupItems)
        menu->addAction(name)->setObjectName(name);
    return holder;
}

std::unique_ptr<QWidget> makeSettingsFrame()
{
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("Frame11"));
    addNamed<QCheckBox>(page.get(), kFrameCheckboxes);
    addNamed<QToolButton>(page.get(), kSettingsItems);
    addNamed<QPushButton>(page.get(), kFrameButtons);
    addNamed<QTableView>(page.get(), kFrameGrids);
    addNamed<QComboBox>(page.get(), {"ComboBox2"});
    addNamed<QLabel>(page.get(), {"UserNameLabel"});
    return page;
}

}  // namespace

// The permission table applied to registered controls, through a real login on a database made from the schema.
class TestPermissions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void table_data();
    void table();
    void pageAddedLaterComesUnderTheSameTable();
    void pagesRegisteredBeforeTheFormExists();
    void logoutDeniesEverything();
    void loginButtonShowsTheUser();
    void hasPermissionFollowsTheUser();
    void administrationIsCheckedWhenItRuns();
    void gridViewFollowsTheDenial_data();
    void gridViewFollowsTheDenial();
    void userShownBeforeTheFormExists();

private:
    // Adds the grants to tester and then logs in. Grants stored in the database stay for the rest
    // of the test, so a later call with an empty list keeps them.
    void loginWith(const QStringList &grants);
    // Reads one control in the words of an expectation, returning the actual word so that a
    // mismatch shows what was found.
    QString state(const QString &expectation);
    // Looks up a control by name across the three pages.
    QObject *control(const QString &name);

    // Released last in cleanup, after the data module that holds a connection to its file.
    std::unique_ptr<SecurityTestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<QWidget> main_, popups_, frame_;
    // Bodies of the messages raised through the seam, filled in by the answerer set in init.
    QStringList messages_;
};

// The connection is opened before create_security_components receives the module. The pages, with
// their read-only grids, exist before register_controls sees them.
void TestPermissions::init()
{
    db_ = std::make_unique<SecurityTestDatabase>();
    QString error;
    QVERIFY2(db_->create(&error), qPrintable(error));
    // The user has an empty password, matching the empty password loginWith passes.
    db_->insertUser(QStringLiteral("tester"), QString(QLatin1String("")));
    module_ = std::make_unique<TDataModule1>();
    QVERIFY2(module_->ADOConnection1.openSqliteFile(db_->path(), &error), qPrintable(error));
    create_security_components(module_.get());
    main_ = makeMainPage();
    popups_ = makePopups();
    frame_ = makeSettingsFrame();
    // A grid that starts read-only, as the grids do until their own Edit Grid command.
    for (const QString &grid : {QStringLiteral("cxFindGageGridDBTableView1"),
                                QStringLiteral("cxCalibrationHistoryGridDBTableView1")})
        main_->findChild<QObject *>(grid)->setProperty("editing", false);
    // The form is made before the pages are registered here. pagesRegisteredBeforeTheFormExists
    // covers the other order.
    SecurityForm = new TSecurityForm(uilSecurityManager1);
    register_controls(main_.get());
    register_controls(popups_.get());
    register_controls(frame_.get());
    // Both flags are shared globals: table() changes no_database and the permissions write
    // calibrate_allowed.
    TarnwickTypes::no_database = false;
    TarnwickTypes::calibrate_allowed = true;
    messages_.clear();
    seam::setAnswerer([this](const seam::Question &question, QString *) {
        messages_ << question.body;
        return 1;
    });
}

// The answerers are cleared first, so nothing raised during teardown reaches this test. The form
// is deleted before the security components it was built on are freed.
void TestPermissions::cleanup()
{
    seam::setAnswerer({});
    LoginDialog::setAnswerer({});
    delete SecurityForm;
    SecurityForm = nullptr;
    free_security_components();
    main_.reset();
    popups_.reset();
    frame_.reset();
    module_.reset();
    db_.reset();
    TarnwickTypes::no_database = false;
    TarnwickTypes::calibrate_allowed = true;
}

void TestPermissions::loginWith(const QStringList &grants)
{
    for (const QString &permission : grants)
        uilSecurityManager1->grantUser(QStringLiteral("tester"), permission);
    // Anything but Success fails the test; the calling test then goes on to its checks.
    QCOMPARE(uilSecurityManager1->login(QStringLiteral("tester"), QString()), SecurityManager::LoginResult::Success);
}

// Searches the main page, then the popups, then the frame, and the first match wins. It returns
// nullptr when no page holds the name.
QObject *TestPermissions::control(const QString &name)
{
    for (QWidget *root : {main_.get(), popups_.get(), frame_.get()}) {
        if (QObject *found = root->findChild<QObject *>(name))
            return found;
    }
    return nullptr;
}

// The state of one control in the words of an expectation: "Name:enabled", "Name:disabled", "Name:shown",
// "Name:hidden", "Name:ticked", "Name:clear", "Name:readonly", "Name:writable", "Name:option=true|false|unset";
// "calibrate_allowed=true|false" for the shared flag.
QString TestPermissions::state(const QString &expectation)
{
    // Whatever follows "calibrate_allowed" in the expectation is ignored; the flag's actual value
    // is always reported.
    if (expectation.startsWith(QLatin1String("calibrate_allowed")))
        return QStringLiteral("calibrate_allowed=%1").arg(TarnwickTypes::calibrate_allowed ? "true" : "false");
    const QString name = expectation.section(QLatin1Char(':'), 0, 0);
    const QString what = expectation.section(QLatin1Char(':'), 1);
    QObject *object = control(name);
    // A name on no page reports "Name:missing", which fails the comparison with the name shown.
    if (!object)
        return name + QStringLiteral(":missing");
    QString value;
    if (what == QLatin1String("enabled") || what == QLatin1String("disabled")) {
        value = object->property("enabled").toBool() ? QStringLiteral("enabled") : QStringLiteral("disabled");
    } else if (what == QLatin1String("shown") || what == QLatin1String("hidden")) {
        auto *widget = qobject_cast<QWidget *>(object);
        // isVisibleTo the window and not isVisible, because the pages are never shown: a control
        // counts as shown when only its own hide() would keep it out of view.
        value = widget->isVisibleTo(widget->window()) ? QStringLiteral("shown") : QStringLiteral("hidden");
    } else if (what == QLatin1String("ticked") || what == QLatin1String("clear")) {
        value = object->property("checked").toBool() ? QStringLiteral("ticked") : QStringLiteral("clear");
    } else if (what == QLatin1String("readonly") || what == QLatin1String("writable")) {
        value = object->property("readOnly").toBool() ? QStringLiteral("readonly") : QStringLiteral("writable");
    } else {
        // Any other word is an option read as a dynamic property. For example,
        // "cxFindGageGridDBTableView1:editing=true" reads "editing" and reports "editing=true",
        // "editing=false", or "editing=unset" when the property was never set.
        const QString option = what.section(QLatin1Char('='), 0, 0);
        const QVariant v = object->property(option.toLatin1().constData());
        value = option + QLatin1Char('=') + (v.isValid() ? (v.toBool() ? "true" : "false") : "unset");
    }
    return name + QLatin1Char(':') + value;
}

// Each row checks only the controls it names. The expected lists also pin controls that stay on,
// such as EditLabelReportButton with nothing granted.
void TestPermissions::table_data()
{
    const QStringList all = permission_names();
    QTest::addColumn<QStringList>("grants");
    QTest::addColumn<bool>("noDatabase");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("everything granted") << all << false << QStringList{
        "CheckinButton:enabled", "FindGageCheckInPopup:enabled", "OverdueOutforCalibrationPopup:enabled",
        "SaveNewCalibrationButton:enabled", "CalibrationInspectorBar:writable", "calibrate_allowed=true",
        "cxDBVerticalGrid1:editing=true", "TestPointGrid:editing=true", "FindGagePermanentMachinePopup:enabled",
        "cxFindGageGridDBTableView1:appending=true", "cxFindGageGridDBTableView1:inserting=true",
        "cxFindGageGridDBTableView1:deleting=true", "TestPointDeleteRowPopup:enabled",
        "CalibrationHistoryEditGridPopup:enabled", "AutoLogonCheckbox:enabled", "CleanDatabaseButton:enabled",
        "SettingsOther:shown", "SettingsStatus:shown", "cxGageFieldsGrid1DBTableView1:editing=true",
        "cxCalibrationFieldsDBTableView1:deleting=true", "ComboBox2:enabled", "EditCheckoutButton:enabled",
        "CheckInCheckbox:ticked", "EditCalibrationHistoryCheckbox:ticked", "EditReportsCheckbox:ticked"};

    QTest::newRow("nothing granted") << QStringList() << false << QStringList{
        "CheckinButton:disabled", "FindGageCheckInPopup:disabled", "CheckOutButton:disabled",
        "OverdueCheckOutPopup:disabled", "SaveNewCalibrationButton:disabled", "CalibrationInspectorBar:readonly",
        "calibrate_allowed=false", "cxDBVerticalGrid1:editing=false", "TestPointGrid:editing=false",
        "EditGageButton:disabled", "InspectorGetFilenamePopup:disabled", "cxFindGageGridDBTableView1:editing=false",
        "cxFindGageGridDBTableView1:appending=false", "cxFindGageGridDBTableView1:inserting=false",
        "cxFindGageGridDBTableView1:deleting=false", "AddNewGageButton:disabled", "DeleteRowButton:disabled",
        "cxCalibrationHistoryGridDBTableView1:editing=false", "cxCalibrationHistoryGridDBTableView1:appending=false",
        "cxCalibrationHistoryGridDBTableView1:inserting=false", "cxCalibrationHistoryGridDBTableView1:deleting=false",
        "DeleteRowCalibrationHistoryPopup:disabled", "AdministrationButton:disabled", "AutoLogonCheckbox:disabled",
        "SettingsDatabase:hidden", "SettingsReports:hidden", "SettingsTables:hidden", "SettingsLabels:hidden",
        "SettingsCalibration:hidden", "SettingsStatus:hidden", "SettingsOther:hidden",
        "SettingsDatabaseSaveButton:disabled", "CalibrationSaveButton:disabled", "ReportsSaveButton:disabled",
        "LabelsSaveButton:disabled", "AddGageFieldButton:disabled", "cxGageFieldsGrid1DBTableView1:editing=false",
        "cxCalibrationFieldsDBTableView1:appending=false", "EditOverdueReportButton:disabled", "ComboBox2:disabled",
        "EditLabelReportButton:enabled", "CheckInCheckbox:clear", "CalibrateCheckBox:clear",
        "SettingsCheckbox:clear"};

    QTest::newRow("Check In without Settings") << QStringList{"Check In"} << false << QStringList{
        "CheckinButton:enabled", "FindGageCheckInPopup:enabled", "AddGageFieldButton:disabled",
        "DeleteGageFieldButton:disabled", "CheckInCheckbox:ticked", "SettingsCheckbox:clear"};

    QTest::newRow("Settings without Check In") << QStringList{"Settings"} << false << QStringList{
        "CheckinButton:disabled", "AddGageFieldButton:enabled", "DeleteGageFieldButton:enabled",
        "SettingsTables:shown", "CalibrationSaveButton:enabled", "AddCalibrationFieldButton:enabled"};

    QTest::newRow("Edit Reports without Settings") << QStringList{"Edit Reports"} << false << QStringList{
        "SettingsReports:shown", "ReportsSaveButton:enabled", "EditOverdueReportButton:enabled",
        "ComboBox2:enabled", "SettingsCalibration:hidden", "SettingsLabels:hidden", "CalibrationSaveButton:disabled",
        "LabelsSaveButton:disabled", "SettingsDatabase:hidden"};

    QTest::newRow("Settings without Edit Reports") << QStringList{"Settings"} << false << QStringList{
        "SettingsReports:shown", "ReportsSaveButton:enabled", "EditOverdueReportButton:disabled",
        "EditCalibrationHistoryButton:disabled", "ComboBox2:disabled", "LabelsSaveButton:enabled"};

    // With no database and nothing granted, the database settings item and its save button still
    // stay reachable, while the other settings items are hidden.
    QTest::newRow("failed connection keeps the database item") << QStringList() << true << QStringList{
        "SettingsDatabase:shown", "SettingsDatabaseSaveButton:enabled", "SettingsTables:hidden",
        "SettingsReports:hidden", "CalibrationSaveButton:disabled"};

    // Edit Gage opens the vertical grid but leaves the Find Gage grid's editing=false from init.
    // The history grid's deleting property is never written by these grants.
    QTest::newRow("grants leave grid editing to the grids") << QStringList{"Edit Gage", "Edit Calibration History"}
                                                             << false << QStringList{
        "cxDBVerticalGrid1:editing=true", "cxFindGageGridDBTableView1:editing=false",
        "cxCalibrationHistoryGridDBTableView1:editing=false", "cxCalibrationHistoryGridDBTableView1:deleting=unset",
        "DeleteRowCalibrationHistoryPopup:enabled", "EditGridButton:enabled"};
}

void TestPermissions::table()
{
    QFETCH(QStringList, grants);
    QFETCH(bool, noDatabase);
    QFETCH(QStringList, expected);
    // Set before the login, so the permissions are applied with the flag already in place.
    TarnwickTypes::no_database = noDatabase;
    loginWith(grants);
    QStringList actual;
    for (const QString &expectation : expected)
        actual << state(expectation);
    // Comparing whole lists shows every control that differs in a single failure message.
    QCOMPARE(actual, expected);
}

// After a login with Check In only, the Find Gage grid has no edit triggers. Its editing is then
// switched on the way the grid's own command would.
void TestPermissions::pageAddedLaterComesUnderTheSameTable()
{
    loginWith({QStringLiteral("Check In")});
    auto *editable = qobject_cast<QTableView *>(control(QStringLiteral("cxFindGageGridDBTableView1")));
    QCOMPARE(editable->editTriggers(), QAbstractItemView::NoEditTriggers);
    editable->setProperty("editing", true);   // the grid's own Edit Grid command

    QWidget outer;
    outer.setObjectName(QStringLiteral("ScanForm"));
    auto *scanPage = new QWidget(&outer);
    addNamed<QPushButton>(scanPage, {"CheckOutButton", "CheckinButton", "SaveNewCalibrationButton"});
    addNamed<QLineEdit>(scanPage, {"CalibrationInspectorBar"});
    // A page registered after the login receives the current user's permissions at once: Check In
    // enabled, Check Out and Save disabled, and the inspector read-only.
    register_controls(scanPage);
    QVERIFY(!scanPage->findChild<QPushButton *>(QStringLiteral("CheckOutButton"))->isEnabled());
    QVERIFY(scanPage->findChild<QPushButton *>(QStringLiteral("CheckinButton"))->isEnabled());
    QVERIFY(!scanPage->findChild<QPushButton *>(QStringLiteral("SaveNewCalibrationButton"))->isEnabled());
    QVERIFY(scanPage->findChild<QLineEdit *>(QStringLiteral("CalibrationInspectorBar"))->isReadOnly());
    // What was registered before is left as it is, also when it comes again inside a bigger page.
    register_controls(main_.get());
    register_controls(&outer);
    QCOMPARE(editable->property("editing").toBool(), true);
    // And the next login reaches both pages.
    uilSecurityManager1->grantUser(QStringLiteral("tester"), QStringLiteral("Check Out"));
    loginWith({});
    QVERIFY(scanPage->findChild<QPushButton *>(QStringLiteral("CheckOutButton"))->isEnabled());
    QVERIFY(control(QStringLiteral("CheckOutButton"))->property("enabled").toBool());
}

void TestPermissions::pagesRegisteredBeforeTheFormExists()
{
    // The form is removed, the page is registered without it, and the form is made again. The next
    // login must still reach the page registered in between.
    delete SecurityForm;
    SecurityForm = nullptr;
    QWidget early;
    addNamed<QPushButton>(&early, {"CheckOutButton"});
    register_controls(&early);
    SecurityForm = new TSecurityForm(uilSecurityManager1);
    loginWith({});
    QVERIFY(!early.findChild<QPushButton *>(QStringLiteral("CheckOutButton"))->isEnabled());
}

void TestPermissions::logoutDeniesEverything()
{
    // Every permission is granted, so the logout's denials cannot come from missing grants.
    loginWith(permission_names());
    display_user();
    QCOMPARE(frame_->findChild<QLabel *>(QStringLiteral("UserNameLabel"))->text(), QStringLiteral("tester"));
    LogoutButtonClick();
    QCOMPARE(frame_->findChild<QLabel *>(QStringLiteral("UserNameLabel"))->text(), QStringLiteral("No user logged in"));
    QStringList actual, expected{"CheckinButton:disabled", "AdministrationButton:disabled", "SettingsOther:hidden",
                                 "CheckInCheckbox:clear", "calibrate_allowed=false", "ComboBox2:disabled"};
    for (const QString &expectation : expected)
        actual << state(expectation);
    QCOMPARE(actual, expected);
    // Every permission index up to permission_count is denied after the logout.
    for (int p = 0; p < permission_count; ++p)
        QVERIFY(!has_permission(TPermission(p)));
}

void TestPermissions::loginButtonShowsTheUser()
{
    // The dialog is set to offer the OS user name, with a name already in it.
    uilLoginDlg1->setUseOsUserName(true);
    uilLoginDlg1->setUserName(QStringLiteral("someone"));
    // Starts as "unset" so that an answerer never called is told apart from one that was offered
    // an empty name.
    QString offeredName = QStringLiteral("unset");
    LoginDialog::setAnswerer([&](QString *user, QString *password) {
        offeredName = *user;
        *user = QStringLiteral("tester");
        password->clear();
        return true;
    });
    // The click offers an empty name, turns off the OS user name option, and shows the user who
    // logged in, both on the label and in the data module.
    LoginButtonClick();
    QVERIFY(!uilLoginDlg1->useOsUserName());
    QCOMPARE(offeredName, QString());
    QCOMPARE(frame_->findChild<QLabel *>(QStringLiteral("UserNameLabel"))->text(), QStringLiteral("tester"));
    QCOMPARE(module_->current_user_name(), QStringLiteral("tester"));
}

void TestPermissions::hasPermissionFollowsTheUser()
{
    // Before any login, no permission is held.
    QVERIFY(!has_permission(pmCheckIn));
    loginWith({QStringLiteral("Check In"), QStringLiteral("Edit Reports")});
    QVERIFY(has_permission(pmCheckIn));
    QVERIFY(has_permission(pmEditReports));
    QVERIFY(!has_permission(pmCheckOut));
    // A granted permission passes without a message. A denied one raises exactly one message
    // naming the permission in quotes.
    QVERIFY(require_permission(pmCheckIn));
    QVERIFY(messages_.isEmpty());
    QVERIFY(!require_permission(pmDeleteGage));
    QCOMPARE(messages_, QStringList{QStringLiteral("You do not have the permission \"Delete Gage\".")});
}

void TestPermissions::administrationIsCheckedWhenItRuns()
{
    loginWith({QStringLiteral("Settings")});
    // The button is disabled, but a click that arrives anyway (shortcut, script) is refused, and no dialog opens.
    QVERIFY(!control(QStringLiteral("AdministrationButton"))->property("enabled").toBool());
    AdministrationButtonClick();
    QCOMPARE(messages_, QStringList{QStringLiteral("You do not have the permission \"Administration\".")});
}

void TestPermissions::gridViewFollowsTheDenial_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("grants");
    QTest::addColumn<bool>("editing");
    QTest::newRow("Find Gage grid, Edit Gage denied") << "cxFindGageGridDBTableView1" << QStringList() << false;
    QTest::newRow("Find Gage grid, Edit Gage granted") << "cxFindGageGridDBTableView1" << QStringList{"Edit Gage"}
                                                       << true;
    QTest::newRow("history grid, denied") << "cxCalibrationHistoryGridDBTableView1" << QStringList() << false;
    QTest::newRow("history grid, granted") << "cxCalibrationHistoryGridDBTableView1"
                                           << QStringList{"Edit Calibration History"} << true;
    QTest::newRow("test point grid, Edit Gage denied") << "TestPointGrid" << QStringList() << false;
    QTest::newRow("test point grid, Edit Gage granted") << "TestPointGrid" << QStringList{"Edit Gage"} << true;
}

// The program's own grid, switched to editing by its Edit Grid command, loses editing when the permission is denied
// (the next user's login, a logout) and keeps it when granted. Denied, the grid is read-only: editing switched on
// again (a command, a stored state) stays off.
void TestPermissions::gridViewFollowsTheDenial()
{
    QFETCH(QString, grid);
    QFETCH(QStringList, grants);
    QFETCH(bool, editing);
    QWidget page;
    auto *view = new GridView(&page);
    view->setObjectName(grid);
    register_controls(&page);
    view->setEditingEnabled(true);
    loginWith(grants);
    QCOMPARE(view->isEditingEnabled(), editing);
    QCOMPARE(view->treeView()->editTriggers() == QAbstractItemView::NoEditTriggers, !editing);
    QCOMPARE(view->isReadOnly(), !editing);
    view->setEditingEnabled(true);
    QCOMPARE(view->isEditingEnabled(), editing);
}

// The login at start comes before the security form is made: the user's name reaches the label all the same.
void TestPermissions::userShownBeforeTheFormExists()
{
    // The form is removed before the label is registered and the user logs in. display_user must
    // still find the label.
    delete SecurityForm;
    SecurityForm = nullptr;
    QWidget early;
    auto *label = new QLabel(&early);
    label->setObjectName(QStringLiteral("UserNameLabel"));
    register_controls(&early);
    loginWith({});
    display_user();
    QCOMPARE(label->text(), QStringLiteral("tester"));
}

QTEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
