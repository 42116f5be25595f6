/*
 * The fixture of the Calibration page tests. QtTest runs each private slot as a test, and each
 * slot ending in _data supplies the rows for the slot of the same name without it. The private
 * helpers start the program on a gage, type into fields and result rows, click Save, query the
 * database and read titles, and all of them work on the program's global CalibrationPage. The
 * fields hold the temporary folder, a list of seam questions, an answer, the login user, the
 * script calls and whether the program was started.
 */
#pragma once

// The Calibration page in the running program: the fixture every test of the page shares (started in-process on a
// fixture database, the message seam and the login answering). tst_calibration_page.cpp holds the road of "Save New
// Calibration", its scripts, the history and the permissions; tst_calibration_look.cpp how the page looks.
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/CalibrationScript.h"
#include "app/ui/calibration/CalibrationPage.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Startup.h"
#include "app/ui/StartupHooks.h"
#include "app/ui/calibration/TestPointGridUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/security/LoginDialog.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/ui/FixtureDatabase.h"
#include "tests/support/SeamTitles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>


using namespace TarnwickTypes;

class CalibrationPageTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before every test slot and cleanup after every one, including those that
    // fail.
    void init();
    void cleanup();
    void editorFromSettings();
    void saveRoad();
    // QtTest runs saveVariants once for each row this slot adds, and the test reads that row's
    // columns.
    void saveVariants_data();
    void saveVariants();
    void savedCalibrationStaysSelected_data();
    void savedCalibrationStaysSelected();
    void scripts_data();
    void scripts();
    void defaultScriptAsTheMemoHoldsIt();
    void historyClick();
    void historyValuesSaveAgain();
    void deleteHistoryRow();
    void backAndForward();
    void backAfterRefusedSave();
    void withoutCalibratePermission();
    void testPointGrid();
    void memoAndFileItems();
    void recalibrateFromOverdue();
    void hostRunsTheGageScript();
    void hostDefaultScriptDoesNotCompile();
    void hiddenFocusButton();
    void rightClickNamesNoField();
    void testPointKeyColumnOutOfSight();
    void unknownDatatypeNamesTheColumn();
    void timeAndPlainDateFields();
    void readyMadeCaptions_data();
    void readyMadeCaptions();
    void screenshot();
    void screenshotsInThemesAndLanguages_data();
    void screenshotsInThemesAndLanguages();
    void placesLookAsTheyAct_data();
    void placesLookAsTheyAct();
    void historyCaptionsForPeople_data();
    void historyCaptionsForPeople();

private:
    void useScriptHost();
    // The path lies inside the temporary directory and ends with a slash, so a file name can be
    // appended directly. It dereferences dir_, so dir_ must be set first.
    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }
    // Without a fromPage, the program starts from mpFindGage.
    void startOn(int gageId, int fromPage = mpFindGage);
    void type(const QString &field, const QString &text);
    void setResult(int row, const QString &text);
    void clickSave();
    QVariant sql(const QString &statement, const QVariantList &values = {});
    QStringList titles() const;
    // No page belongs to the fixture: this returns the program's global CalibrationPage.
    TCalibrationPage *page() const { return CalibrationPage; }

    std::unique_ptr<QTemporaryDir> dir_;
    QList<seam::Question> questions_;
    int activeAnswer_ = 6;   // the inactive-gage question
    QString loginUser_;
    QStringList scriptCalls_;
    // QtTest uses this one object for every slot, so these initial values hold only before the
    // first test, and any later reset is init's or cleanup's work.
    bool started_ = false;
};
