// The settings frame in the running program: the save behind the six "Save and Close" buttons (every key in its
// order, compared with a golden text; the rest of the file kept; what the save applies), the controls read at start,
// the commands of its list and the Security page.
#include "tests/app/settings/FrameFixture.h"
#include "tests/support/TestOutput.h"

#include "app/data/ButtonIcons.h"
#include "app/data/OverdueQuery.h"
#include "app/ui/settings/Themes.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportDesigner.h"
#include "platform/ribbon/RibbonBar.h"

#include <QComboBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace TarnwickTypes;

namespace {

// The button shows image `index` of ButtonIcons and no words; `words` are its tool tip and accessible name.
bool shows_button_icon(QAbstractButton *button, int index, const QString &words)
{
    const QImage shown = button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage wanted = ButtonIcons::image(index).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    if (!button->text().isEmpty() || shown.isNull() || shown != wanted || button->toolTip() != words
        || button->accessibleName() != words) {
        qWarning() << button->objectName() << button->text() << button->toolTip() << button->accessibleName();
        return false;
    }
    return true;
}

}  // namespace

class SettingsFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { fx.finish(); }
    void saveFromNothing_data();
    void saveFromNothing();
    void saveKeepsWhatItDoesNotWrite();
    void sixButtons_data();
    void sixButtons();
    void passwordIsMaskedAndFileKeptByGroup();
    void settingsIntoControls();
    void defaultLabelPrinter_data();
    void defaultLabelPrinter();
    void liveCopy();
    void databaseKeysKeepStartValue_data();
    void databaseKeysKeepStartValue();
    void bothDisplayedFieldGridsPosted();
    void appliedBySave();
    void styleOutsideThemes_data();
    void styleOutsideThemes();
    void defaultScript_data();
    void defaultScript();
    void statusRemove();
    void statusRemoveNeedsASelection_data();
    void statusRemoveNeedsASelection();
    void unwritableFile();
    void listCommands();
    void pickers_data();
    void pickers();
    void reportEditButtons_data();
    void reportEditButtons();
    void securityPage();
    void withoutSettingsPermission();
    void screenshots_data();
    void screenshots();

private:
    void edit_some_controls();
    QByteArray golden(const char *file) const;
    void compareWithGolden(const char *file);
    FrameFixture fx;
};

QByteArray SettingsFrameTest::golden(const char *file) const
{
    QFile f(QStringLiteral(TARNWICK_SOURCE_DIR "/tests/app/settings/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().replace("@USERDATA@", fx.folder().toUtf8());
}

// The settings file against a golden text (the user data folder written as @USERDATA@). A mismatch leaves the file
// written as <golden>.actual in the test's output folder (tests/support/TestOutput.h), to compare.
void SettingsFrameTest::compareWithGolden(const char *file)
{
    const QByteArray actual = fx.iniBytes();
    if (actual != golden(file)) {
        QByteArray generic = actual;
        testfiles::writeFile(testoutput::path(QLatin1String(file) + QStringLiteral(".actual")),
                             generic.replace(fx.folder().toUtf8(), "@USERDATA@"));
    }
    QCOMPARE(QString::fromUtf8(actual), QString::fromUtf8(golden(file)));
}

void SettingsFrameTest::saveFromNothing_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("no file") << false;
    QTest::newRow("empty file") << true;
}

// Every key takes its default, and the save writes all 36 in their order.
void SettingsFrameTest::saveFromNothing()
{
    QFETCH(bool, emptyFile);
    QVERIFY(fx.prepare(emptyFile ? "" : nullptr));
    QVERIFY(fx.start());
    fx.openView();
    fx.frame()->SettingsDatabaseSaveButton->click();
    QCOMPARE(fx.titles(), QStringList());
    compareWithGolden("golden-save.ini");
    QVERIFY(!MainForm->AdvToolBarPager1->isApplicationMenuOpen());   // the view closed
}

// A save changes only the lines of the keys it writes: comments, unknown keys and sections, the read-only keys,
// a key in another letter case and the line endings stay as they were.
void SettingsFrameTest::saveKeepsWhatItDoesNotWrite()
{
    const QByteArray before = "; settings of the workshop\r\n"
                              "[Tarnwick]\r\n"
                              "DataBase=gages.mdb\r\n"
                              "SubstitutePaths=1\r\n"
                              "SubstitutePathFrom1=G:\\\r\n"
                              "SubstitutePathTo1=/srv/g/\r\n"
                              "UsePictures=0\r\n"
                              "UseMailLog=1\r\n"
                              "SMTPVerifyPeer=0\r\n"
                              "PrefixString=AB\r\n"
                              "Unknown=keep me\r\n"
                              "\r\n"
                              "[Layouts]\r\n"
                              "Width=800\r\n";
    QVERIFY(fx.prepare(before.constData()));
    QVERIFY(fx.start());
    fx.frame()->Prefix->setText(QStringLiteral("XY"));
    fx.frame()->AeroBitBtn11->click();
    const QList<QByteArray> after = fx.iniBytes().split('\n');
    for (const QByteArray &line : before.split('\n')) {
        if (line.startsWith("PrefixString") || line.startsWith("DataBase"))
            continue;
        QVERIFY2(after.contains(line), line.constData());
    }
    QVERIFY(after.contains("PrefixString=XY\r"));
    // The database key in its own letter case, its value the path resolved at start.
    QVERIFY(after.contains("DataBase=" + fx.folder().toUtf8() + "gages.mdb\r"));
    QVERIFY(!fx.iniBytes().contains("\nDatabase="));
    // The written keys went to the end of their section, before [Layouts].
    QVERIFY(fx.iniBytes().indexOf("EmailPort=587") < fx.iniBytes().indexOf("[Layouts]"));
    QVERIFY(fx.iniBytes().indexOf("Unknown=keep me") < fx.iniBytes().indexOf("IncrementSuffix="));
}

void SettingsFrameTest::edit_some_controls()
{
    TFrame1 *f = fx.frame();
    f->Prefix->setText(QStringLiteral("  P-\t"));
    f->SNDigitsSpin->setValue(6);
    f->oneWeekBeforeRadio->setChecked(true);
    f->OverdueByUses->setChecked(true);
    f->GageReportEdit->setText(QStringLiteral("gages.fr3"));
    f->SMTPEdit->setText(QStringLiteral("mail.example.com"));
    f->AddressesEdit->setText(QStringLiteral("a@example.com;b@example.com"));
    f->set_year_color(4, QColor(0, 0, 255));
    f->MaskEdit1->setText(QStringLiteral("2024"));
}

void SettingsFrameTest::sixButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");
    QTest::newRow("database") << "SettingsDatabaseSaveButton" << "SettingsDatabase";
    QTest::newRow("calibration") << "CalibrationSaveButton" << "SettingsCalibration";
    QTest::newRow("reports") << "ReportsSaveButton" << "SettingsReports";
    QTest::newRow("labels") << "LabelsSaveButton" << "SettingsLabels";
    QTest::newRow("status") << "AeroBitBtn9" << "SettingsStatus";
    QTest::newRow("other") << "AeroBitBtn11" << "SettingsOther";
}

// Each "Save and Close" button on its own page: the same file, the view closed, the horizon from the radios.
void SettingsFrameTest::sixButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, page);
    QVERIFY(fx.prepare("[Tarnwick]\r\nOverDueTime=1\r\n"));
    QVERIFY(fx.start());
    fx.openView();
    edit_some_controls();
    fx.frame()->findChild<QToolButton *>(page)->click();
    auto *save = fx.frame()->findChild<QPushButton *>(button);
    QVERIFY(save->isVisible() && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    compareWithGolden("golden-edited.ini");
    QVERIFY(!MainForm->AdvToolBarPager1->isApplicationMenuOpen());
    QCOMPARE(current_overdue_horizon(), QDate::currentDate().addDays(7));
    QCOMPARE(serial_prefix, QStringLiteral("P-"));
}

void SettingsFrameTest::passwordIsMaskedAndFileKeptByGroup()
{
    QVERIFY(fx.prepare("[Tarnwick]\r\nSMTPPass=secret\r\n"));
    QFile::setPermissions(fx.iniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QVERIFY(fx.start());
    QCOMPARE(fx.frame()->SMTPPassEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(fx.frame()->SMTPPassEdit->text(), QStringLiteral("secret"));
    fx.frame()->CalibrationSaveButton->click();
    QVERIFY(fx.iniBytes().contains("SMTPPass=secret"));
    // Kept from other users by the group, never by its owner alone: the users of the program share the settings.
    QCOMPARE(QFile::permissions(fx.iniPath()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

// The keys read at start are in their controls.
void SettingsFrameTest::settingsIntoControls()
{
    QVERIFY(fx.prepare("[Tarnwick]\r\nPrefixString=GX\r\nSNDigits=5\r\nSuffixDigits=3\r\nSNItem1Field=GageLocation\r\n"
                       "SNItem2Field=NoSuchField\r\nDSNFile=other.dsn\r\nOverDueTime=3\r\nGageReport=g.fr3\r\n"
                       "IncrementSuffix=1\r\nUseCheckOutLog=1\r\nStyle=2\r\nAutoLogin=1\r\nLabelPrinter=Nowhere\r\n"
                       "UseColorLabels=1\r\nYear3Color=255\r\nStartYearColor=2030\r\nAutoSave=1\r\n"
                       "EmailPort=2525\r\n"));
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    QCOMPARE(f->Prefix->text(), QStringLiteral("GX"));
    QCOMPARE(f->SNDigitsSpin->value(), 5);
    QCOMPARE(f->SuffixDigitsSpin->value(), 3);
    QCOMPARE(f->SNCombo->currentText(), QStringLiteral("GageLocation"));
    QCOMPARE(f->SNCombo->itemText(0), QString());   // an empty entry, then the fields in alphabetical order
    QCOMPARE(f->SN2Combo->currentIndex(), -1);      // a name not in the list selects nothing
    QVERIFY(f->AccessRadio->isChecked());
    QCOMPARE(f->AccessDatabaseFile->text(), fx.folder() + QStringLiteral("gages.mdb"));
    QCOMPARE(f->DSNFile->text(), QString());         // shown only on an ODBC start
    QVERIFY(f->OneMonthBeforeRadio->isChecked());
    QCOMPARE(f->GageReportEdit->text(), QStringLiteral("g.fr3"));
    QVERIFY(f->IncrementWhenCopy->isChecked());
    QVERIFY(f->UseCheckOutCheckBox->isChecked());
    QVERIFY(!f->PrintDialogCheckBox->isChecked());
    QCOMPARE(f->ThemeCombobox->currentIndex(), 2);
    QVERIFY(theme_matches(*MainForm, 2));
    QVERIFY(f->AutoLogonCheckbox->isChecked());
    QCOMPARE(f->ComboBox2->currentIndex(), 0);      // a printer not installed: the default printer
    QCOMPARE(f->ComboBox2->itemText(0), QStringLiteral("Default printer"));
    QCOMPARE(f->AutoLogonCheckbox->text(), QStringLiteral("Log on with the system user name"));
    QVERIFY(f->ColorLabelCheckbox->isChecked());
    QCOMPARE(f->year_color(2), QColor(255, 0, 0));
    QCOMPARE(f->year_color(0), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(f->MaskEdit1->text(), QStringLiteral("2030"));
    QVERIFY(f->AutoSave->isChecked());
    QCOMPARE(f->PortEdit->text(), QStringLiteral("2525"));
    QVERIFY(f->PortEdit->isHidden());
    QCOMPARE(f->Label10->text(), fx.folder());
    QCOMPARE(f->Label22->text(), QStringLiteral("SQLite"));
    QCOMPARE(f->LanguageCombobox->currentText(), QStringLiteral("Default - English"));
}

// The label printer list shows its default as "Default printer" and stores it as Tarnwick.ini always held it, so a
// file written before reads it as the default and a save writes it back unchanged.
void SettingsFrameTest::defaultLabelPrinter_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("default, as stored before") << QByteArray("Default Windows Printer");
    QTest::newRow("none") << QByteArray("");
    QTest::newRow("not installed") << QByteArray("Nowhere");
}

void SettingsFrameTest::defaultLabelPrinter()
{
    QFETCH(QByteArray, stored);
    QVERIFY(fx.prepare("[Tarnwick]\r\nLabelPrinter=" + stored + "\r\n"));
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    QCOMPARE(f->ComboBox2->currentIndex(), 0);
    QCOMPARE(f->ComboBox2->currentText(), QStringLiteral("Default printer"));
    QCOMPARE(MainForm->Settings.LabelPrinter, QStringLiteral("Default Windows Printer"));   // what printing reads
    f->LabelsSaveButton->click();
    QCOMPARE(IniFile(fx.iniPath()).readString(QStringLiteral("Tarnwick"), QStringLiteral("LabelPrinter")),
             QStringLiteral("Default Windows Printer"));
    QCOMPARE(MainForm->Settings.LabelPrinter, QStringLiteral("Default Windows Printer"));
}

// A change on the frame reaches the main window's settings at once, without a save.
void SettingsFrameTest::liveCopy()
{
    QVERIFY(fx.prepare("[Tarnwick]\r\nGageReport=old.fr3\r\n"));
    QVERIFY(fx.start());
    fx.frame()->GageReportEdit->setText(QStringLiteral("new.fr3"));
    fx.frame()->PrintDialogCheckBox->setChecked(true);
    fx.frame()->SNCombo->setCurrentText(QStringLiteral("gagesn"));
    QCOMPARE(MainForm->Settings.GageReport, QStringLiteral("new.fr3"));
    QVERIFY(MainForm->Settings.UsePrintDialog);
    QCOMPARE(MainForm->Settings.SNItem1Field, QStringLiteral("gagesn"));
    QVERIFY(fx.iniBytes().contains("GageReport=old.fr3"));   // the file only at a save
    // A colour selector takes the chosen colour; a cancelled choice changes nothing.
    QColor offered;
    seam::setColorChooser([&offered](const QColor &initial) { return std::exchange(offered, initial); });
    offered = QColor(0, 128, 0);
    fx.frame()->AdvColorSelectors[1]->click();
    QCOMPARE(MainForm->Settings.YearColors[1], QColor(0, 128, 0));
    offered = QColor();
    fx.frame()->AdvColorSelectors[1]->click();
    QCOMPARE(MainForm->Settings.YearColors[1], QColor(0, 128, 0));
    // A horizon radio sets the horizon when clicked.
    fx.frame()->OneMonthBeforeRadio->click();
    QCOMPARE(current_overdue_horizon(), QDate::currentDate().addMonths(1));
    QCOMPARE(MainForm->Settings.OverDueTime, 3);
}

void SettingsFrameTest::databaseKeysKeepStartValue_data()
{
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("DSN edit empty on an Access start") << QString() << QByteArray("DSNFile=other.dsn\r\n");
    QTest::newRow("Access edit cleared") << "AccessDatabaseFile" << QByteArray("Database=@USERDATA@gages.mdb\r\n");
}

void SettingsFrameTest::databaseKeysKeepStartValue()
{
    QFETCH(QString, clear);
    QFETCH(QByteArray, expected);
    QVERIFY(fx.prepare("[Tarnwick]\r\nDatabase=gages.mdb\r\nDSNFile=other.dsn\r\n"));
    QVERIFY(fx.start());
    if (!clear.isEmpty())
        fx.frame()->findChild<QLineEdit *>(clear)->clear();
    fx.frame()->SettingsDatabaseSaveButton->click();
    QVERIFY2(fx.iniBytes().contains(expected.replace("@USERDATA@", fx.folder().toUtf8())), fx.iniBytes().constData());
}

// A pending edit in each displayed-fields grid is stored by one save.
void SettingsFrameTest::bothDisplayedFieldGridsPosted()
{
    QVERIFY(fx.prepare());
    QVERIFY(fx.start());
    Dataset &gage = DataModule1->GageSettingsTable;
    Dataset &calibration = DataModule1->CalibrationSettingsTable;
    QVERIFY(!gage.isEmpty() && !calibration.isEmpty());
    GridView *gageGrid = fx.frame()->cxGageFieldsGrid1DBTableView1;
    QCOMPARE(gageGrid->visibleRowCount(), gage.recordCount());
    QCOMPARE(gageGrid->columnCaption(gageGrid->columnPosition(0) == 0 ? 0 : gageGrid->columnsInViewOrder().at(0)),
             QStringLiteral("Order"));
    gage.first();
    const QVariant gageId = gage.fieldByName(QStringLiteral("id")).value();
    gage.edit();
    gage.fieldByName(QStringLiteral("heading")).setValue(QStringLiteral("Gage heading"));
    calibration.first();
    const QVariant calibrationId = calibration.fieldByName(QStringLiteral("id")).value();
    calibration.edit();
    calibration.fieldByName(QStringLiteral("heading")).setValue(QStringLiteral("Calibration heading"));
    posting_blocked = true;   // a page change posted earlier: the save posts both all the same
    fx.frame()->SettingsDatabaseSaveButton->click();
    QVERIFY(!gage.isEditing() && !calibration.isEditing());
    auto &db = DataModule1->ADOConnection1;
    QCOMPARE(db.scalar(QStringLiteral("SELECT heading FROM gagecolumns WHERE id = ?"), {gageId}).toString(),
             QStringLiteral("Gage heading"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT heading FROM calibrationcolumns WHERE id = ?"), {calibrationId})
                 .toString(),
             QStringLiteral("Calibration heading"));
    QVERIFY(!posting_blocked);
}

// What the save applies beyond the file, in its order.
void SettingsFrameTest::appliedBySave()
{
    QVERIFY(fx.prepare("[Tarnwick]\r\nAutoLogin=0\r\nUseColorLabels=1\r\n"));
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    auto *shape = MainForm->findChild<QWidget *>(QStringLiteral("LabelShape"));
    QVERIFY(shape);
    f->ColorLabelCheckbox->setChecked(false);
    f->AutoLogonCheckbox->setChecked(true);
    f->ODBCRadio->setChecked(true);
    f->ThemeCombobox->setCurrentIndex(1);
    f->set_year_color(0, QColor(1, 2, 3));
    f->set_year_color(4, QColor(1, 2, 3));
    QVERIFY(!uilLoginDlg1->useOsUserName());
    QVERIFY(!shape->isHidden());
    fx.frame()->LabelsSaveButton->click();
    QVERIFY(uilLoginDlg1->useOsUserName());
    QVERIFY(shape->isHidden());
    QCOMPARE(color_cycle_length, 4);
    QCOMPARE(year_colors[0], QColor(1, 2, 3));
    QVERIFY(theme_matches(*MainForm, 1));
    QCOMPARE(fx.titles(), QStringList{"Database Change"});
    QCOMPARE(fx.questions.first().body, QStringLiteral(" Need to Restart Program"));
    QVERIFY(fx.iniBytes().contains("DatabaseType=1\r\n"));
    QCOMPARE(database_type, int(dtAccess));   // the connection is not touched
    // The second save does not announce the change again only when the type is back to the start's.
    fx.questions.clear();
    f->AccessRadio->setChecked(true);
    fx.frame()->LabelsSaveButton->click();
    QCOMPARE(fx.titles(), QStringList());
}

void SettingsFrameTest::styleOutsideThemes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("shown");    // item index of ThemeCombobox
    QTest::addColumn<int>("ribbon");   // the ribbon's theme after a save
    QTest::newRow("Black") << 2 << 2 << 2;
    QTest::newRow("above the themes") << 3 << -1 << 0;
    QTest::newRow("below the themes") << -2 << -1 << 0;
}

// A Style outside the three themes selects no theme in the drop-down, so a save applies none and writes the
// drop-down's index back, instead of switching to a theme the user never chose.
void SettingsFrameTest::styleOutsideThemes()
{
    QFETCH(int, style);
    QFETCH(int, shown);
    QFETCH(int, ribbon);
    QVERIFY(fx.prepare(QStringLiteral("[Tarnwick]\r\nStyle=%1\r\n").arg(style).toUtf8().constData()));
    QVERIFY(fx.start());
    QCOMPARE(fx.frame()->ThemeCombobox->currentIndex(), shown);
    fx.frame()->Prefix->setText(QStringLiteral("P"));   // any other change keeps the choice as read
    fx.frame()->AeroBitBtn11->click();
    QCOMPARE(MainForm->AdvToolBarPager1->theme(), ribbon);
    QVERIFY2(fx.iniBytes().contains(QStringLiteral("\nStyle=%1\r\n").arg(shown).toUtf8()), fx.iniBytes().constData());
}

void SettingsFrameTest::defaultScript_data()
{
    QTest::addColumn<QByteArray>("stored");   // calscript.bas at start
    QTest::addColumn<QString>("shown");       // the memo at start
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compiles");
    QTest::newRow("compiles") << QByteArray("PRINT 0\n") << "PRINT 0\n" << "PRINT \"Prüfung\"" << true;
    QTest::newRow("does not compile") << QByteArray("PRINT 0\n") << "PRINT 0\n" << "x = 1\nPRINT (" << false;
    // An older file in an 8-bit code page is shown as the engine reads it (not with replacement characters, which
    // a save of the memo would write over its letters).
    QTest::newRow("older file, 8-bit") << QByteArray("PRINT \"Pr\xfc" "fung\"\n") << "PRINT \"Prüfung\"\n"
                                       << "PRINT \"Prüfung\"\nPRINT 1\n" << true;
}

// An edited default script is saved to calscript.bas and compiled by the script host; one that does not compile
// keeps the view open and stays marked for the next calibration, and the horizon is recomputed all the same.
void SettingsFrameTest::defaultScript()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    QFETCH(bool, compiles);
    QVERIFY(fx.prepare("[Tarnwick]\r\nOverDueTime=1\r\n"));
    testfiles::writeFile(fx.folder() + QStringLiteral("calscript.bas"), stored);
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    QCOMPARE(f->ScriptMemo->toPlainText(), shown);
    QVERIFY(!f->ScriptMemo->document()->isModified());
    // Unmodified: the save neither writes nor compiles it.
    ScriptAfterCalibration::default_script = QStringLiteral("as loaded");
    f->AeroBitBtn11->click();
    QCOMPARE(ScriptAfterCalibration::default_script, QStringLiteral("as loaded"));
    fx.openView();
    fx.questions.clear();
    f->ScriptMemo->selectAll();
    f->ScriptMemo->insertPlainText(text);   // as typed: the memo is marked modified
    f->OneMonthBeforeRadio->setChecked(true);
    f->AeroBitBtn11->click();
    QFile saved(fx.folder() + QStringLiteral("calscript.bas"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), text);
    QVERIFY(!f->ScriptMemo->document()->isModified());
    QCOMPARE(ScriptAfterCalibration::default_script, text);
    QCOMPARE(recompile_default_script, !compiles);
    QCOMPARE(fx.questions.isEmpty(), compiles);   // the engine tells of the error itself
    QCOMPARE(MainForm->AdvToolBarPager1->isApplicationMenuOpen(), !compiles);
    QCOMPARE(current_overdue_horizon(), QDate::currentDate().addMonths(1));
}

// Section Icons is written by a save only after the status list changed: then every entry, unused ones empty.
void SettingsFrameTest::statusRemove()
{
    QVERIFY(fx.prepare("[Icons]\r\nICON_4=4, Repair, repair.png\r\nICON_5=5, Lost, lost.png\r\n"));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(QDir().mkpath(fx.folder() + QStringLiteral("icons")));
    for (const char *name : {"icons/repair.png", "icons/lost.png"})
        QVERIFY(picture.save(fx.folder() + QLatin1String(name)));
    QVERIFY(fx.start());
    auto *list = fx.frame()->findChild<QListWidget *>(QStringLiteral("AdvSmoothListBox1"));
    auto *remove = fx.frame()->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    QVERIFY(list && remove);
    QVERIFY(list->isVisibleTo(fx.frame()->AdvPolyPagerPages->widget(4)));   // on the Status page
    QCOMPARE(list->item(4)->text(), QStringLiteral("4, Repair, repair.png"));
    fx.frame()->AeroBitBtn9->click();
    QVERIFY(!fx.iniBytes().contains("ICON_0"));   // nothing changed: Icons not written
    list->setCurrentRow(4);
    remove->click();
    QVERIFY(status_list_changed);
    fx.frame()->AeroBitBtn9->click();
    QVERIFY(!status_list_changed);
    const QByteArray ini = fx.iniBytes();
    QVERIFY2(ini.contains("ICON_4=\r\n") && ini.contains("ICON_5=5, Lost, lost.png\r\n")
                 && ini.contains("ICON_0=0, In\r\n") && ini.contains("ICON_9=\r\n"),
             ini.constData());
}

// "Remove" removes the selected status only: the row the list stands on without a selection stays.
void SettingsFrameTest::statusRemoveNeedsASelection_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("removed");
    QTest::newRow("nothing selected, on status 0") << 0 << false << false;
    QTest::newRow("nothing selected, on status 4") << 4 << false << false;
    QTest::newRow("status 4 selected") << 4 << true << true;
}

void SettingsFrameTest::statusRemoveNeedsASelection()
{
    QFETCH(int, current);
    QFETCH(bool, selected);
    QFETCH(bool, removed);
    QVERIFY(fx.prepare("[Icons]\r\nICON_4=4, Repair, repair.png\r\n"));
    QVERIFY(fx.start());
    auto *list = fx.frame()->findChild<QListWidget *>(QStringLiteral("AdvSmoothListBox1"));
    auto *remove = fx.frame()->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    QVERIFY(list && remove);
    list->clearSelection();
    list->selectionModel()->setCurrentIndex(list->model()->index(current, 0),
                                            selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    QCOMPARE(list->currentRow(), current);
    status_list_changed = false;
    remove->click();
    QCOMPARE(status_list_changed, removed);
    status_list_changed = false;
}

// A settings file that cannot be replaced: the user is told, the view stays open, nothing is lost.
void SettingsFrameTest::unwritableFile()
{
    QVERIFY(fx.prepare("[Tarnwick]\r\nPrefixString=AB\r\n"));
    QVERIFY(fx.start());
    fx.openView();
    QFile::remove(fx.iniPath());
    QVERIFY(QDir().mkdir(fx.iniPath()));   // a folder where the file was
    fx.frame()->Prefix->setText(QStringLiteral("CD"));
    fx.frame()->SettingsDatabaseSaveButton->click();
    QCOMPARE(fx.titles(), QStringList{"Settings Not Saved"});
    QVERIFY2(fx.questions.first().body.contains(fx.iniPath()), qPrintable(fx.questions.first().body));
    QVERIFY(MainForm->AdvToolBarPager1->isApplicationMenuOpen());
    QCOMPARE(MainForm->Settings.PrefixString, QStringLiteral("CD"));   // still in effect for this run
}

// The list's command items: help, report help, about, exit; the Ctrl-click on "User Data Path:".
void SettingsFrameTest::listCommands()
{
    QVERIFY(fx.prepare());
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    QCOMPARE(f->current_page_index(), 0);
    fx.openView();
    f->ReportHelp->click();
    QCOMPARE(fx.titles(), QStringList{"Cannot Find Help File"});
    QCOMPARE(fx.questions.first().body, fx.folder() + QStringLiteral("ReportDesigner.pdf"));
    QVERIFY(!MainForm->AdvToolBarPager1->isApplicationMenuOpen());

    fx.questions.clear();
    fx.openView();
    f->TarnwickHelp->click();
    QCOMPARE(fx.titles(), QStringList{"Cannot Find Help File"});
    QCOMPARE(fx.questions.first().body, MainForm->help_file());
    QVERIFY(!MainForm->AdvToolBarPager1->isApplicationMenuOpen());

    fx.questions.clear();
    fx.openView();
    f->AeroButton1->click();   // "Help" on the Status page: the view stays open
    QCOMPARE(fx.titles(), QStringList{"Cannot Find Help File"});
    QVERIFY(MainForm->AdvToolBarPager1->isApplicationMenuOpen());

    QStringList dialogs;
    seam::setDialogRunner([&dialogs](QDialog &dialog) {
        dialogs << dialog.objectName();
        return int(QDialog::Accepted);
    });
    fx.openView();
    f->AboutItem->click();
    QCOMPARE(dialogs, QStringList{"AboutBox"});
    QVERIFY(!MainForm->AdvToolBarPager1->isApplicationMenuOpen());
    QCOMPARE(f->current_page_index(), 0);   // command items open no page

    // "Send Now" sends with the frame's settings as they stand: here to a port where nothing listens.
    f->SMTPEdit->setText(QStringLiteral("127.0.0.1"));
    f->PortEdit->setText(QStringLiteral("1"));
    f->AddressesEdit->setText(QStringLiteral("a@example.com"));
    f->SendEmailButton->click();
    QVERIFY2(MainForm->status_text(1).startsWith(QLatin1String("ERROR")), qPrintable(MainForm->status_text(1)));

    // Ctrl+click on "User Data Path:" shows the program's crash-report fields, read-only, and writes no report;
    // without Ctrl nothing happens.
    QString info;
    bool readOnly = false;
    dialogs.clear();
    seam::setDialogRunner([&](QDialog &dialog) {
        dialogs << dialog.objectName();
        auto *text = dialog.findChild<QPlainTextEdit *>();
        if (text) {
            info = text->toPlainText();
            readOnly = text->isReadOnly();
        }
        return int(QDialog::Rejected);
    });
    fx.openView();
    f->Label11MouseUp(Qt::NoModifier);
    QVERIFY(dialogs.isEmpty());
    QVERIFY(MainForm->AdvToolBarPager1->isApplicationMenuOpen());
    f->Label11MouseUp(Qt::ControlModifier);
    QCOMPARE(dialogs, QStringList{"ComputerInfo"});
    QVERIFY(readOnly);
    QVERIFY2(info.startsWith(QStringLiteral("compiletime: ")), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("\nuserfilespath: ") + fx.folder()), qPrintable(info));
    QVERIFY(!QDir(fx.folder() + QStringLiteral("CrashReports")).exists()
            || QDir(fx.folder() + QStringLiteral("CrashReports")).isEmpty());
    QVERIFY(!MainForm->AdvToolBarPager1->isApplicationMenuOpen());
    QVERIFY(MainForm->isVisible());

    f->SecurityButton->click();
    QCOMPARE(f->current_page_index(), 10);   // the Security page
    f->ExitItem->click();
    QVERIFY(!MainForm->isVisible());
}

void SettingsFrameTest::pickers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("filter");
    const QString reports = QStringLiteral("Report File (*.fr3)");
    QTest::newRow("access") << "AeroSpeedButton1" << "AccessDatabaseFile" << "Access Database (*.mdb)";
    QTest::newRow("dsn") << "AeroSpeedButton2" << "DSNFile" << "All Files (*)";
    QTest::newRow("overdue") << "GetOverdueReportButton" << "OverdueReportEdit" << reports;
    QTest::newRow("gage") << "GetGageReportButton" << "GageReportEdit" << reports;
    QTest::newRow("calibration") << "GetCalibrationReportButton" << "CalibrationSingleReportEdit" << reports;
    QTest::newRow("history") << "GetHistoryReportButton" << "CalibrationHistoryReportEdit" << reports;
    QTest::newRow("check-out") << "GetCheckoutReportButton" << "CheckOutReportEdit" << reports;
    QTest::newRow("label") << "GetLabelReportButton" << "LabelReportEdit" << reports;
}

// Each file picker: cancelled, the edit keeps its text; chosen, the full path replaces it (and is in effect at once).
void SettingsFrameTest::pickers()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, filter);
    QVERIFY(fx.prepare());
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    auto *target = f->findChild<QLineEdit *>(edit);
    target->setText(QStringLiteral("before"));
    QString answer, asked;
    seam::setFileChooser([&](const QString &, const QString &offered) {
        asked = offered;
        return answer;
    });
    if (button.startsWith(QLatin1String("Get")))   // a report picker shows ButtonIcons image 0, its words as tip
        QVERIFY(shows_button_icon(f->findChild<QAbstractButton *>(button), 0, QStringLiteral("Choose Report File")));
    f->findChild<QAbstractButton *>(button)->click();
    QCOMPARE(asked, filter);
    QCOMPARE(target->text(), QStringLiteral("before"));
    answer = fx.folder() + QStringLiteral("chosen.file");
    f->findChild<QAbstractButton *>(button)->click();
    QCOMPARE(target->text(), answer);
    // The main window's settings hold it already, as a save would write them.
    const auto written = [](const TarnwickSettings &settings) {
        IniFile ini;
        write_settings(ini, settings, true);
        return ini.toBytes();
    };
    QVERIFY(written(MainForm->Settings).contains(answer.toUtf8()));
    QCOMPARE(written(MainForm->Settings), written(f->settings_from_controls(MainForm->Settings)));
}

void SettingsFrameTest::reportEditButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("master");   // the status table's master source afterwards
    QTest::newRow("overdue") << "EditOverdueReportButton" << "OverdueReportEdit" << "OverdueDataSource";
    QTest::newRow("gage") << "EditGageReportButton" << "GageReportEdit" << "MasterDataSource";
    QTest::newRow("check-out") << "EditCheckoutButton" << "CheckOutReportEdit" << "GageLogDataSource";
    QTest::newRow("calibration") << "EditCalibrationReportButton" << "CalibrationSingleReportEdit" << "";
    QTest::newRow("history") << "EditCalibrationHistoryButton" << "CalibrationHistoryReportEdit" << "";
    QTest::newRow("label") << "EditLabelReportButton" << "LabelReportEdit" << "";
}

// "Edit" opens the report designer on the report its edit names, as it stands; the calibration flags are clear
// again afterwards.
void SettingsFrameTest::reportEditButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, master);
    QVERIFY(fx.prepare());
    QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/GageList.fr3"), fx.folder() + QStringLiteral("x.fr3")));
    QVERIFY(fx.start());
    QStringList opened;
    ReportDesigner::setRunner([&opened](ReportDesigner &designer) { opened << designer.fileName(); });
    fx.frame()->findChild<QLineEdit *>(edit)->setText(QStringLiteral("x.fr3"));
    auto *designer = fx.frame()->findChild<QPushButton *>(button);
    QVERIFY(designer->isEnabled());
    QVERIFY(shows_button_icon(designer, 1, QStringLiteral("Edit")));
    designer->click();
    ReportDesigner::setRunner({});
    QCOMPARE(opened, QStringList{fx.folder() + QStringLiteral("x.fr3")});
    QVERIFY(!report_single_calibration && !report_calibration_history);
    if (!master.isEmpty())
        QCOMPARE(DataModule1->IconDataset.masterSource(), DataModule1->findChild<DataSource *>(master));
}

void SettingsFrameTest::securityPage()
{
    QVERIFY(fx.prepare());
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    QCOMPARE(f->UserNameLabel->text(), QStringLiteral("tester"));
    for (QCheckBox *box : f->PermissionBoxes)
        QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
    QVERIFY(f->AdministrationButton->isEnabled());
    f->LogoutButton->click();
    QCOMPARE(f->UserNameLabel->text(), QStringLiteral("No user logged in"));
    fx.user = QStringLiteral("viewer");
    f->LoginButton->click();
    QCOMPARE(f->UserNameLabel->text(), QStringLiteral("viewer"));
    for (QCheckBox *box : f->PermissionBoxes)
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QVERIFY(!f->AdministrationButton->isEnabled());
    QVERIFY(!uilLoginDlg1->useOsUserName());   // Login turns the log-on with the system user off
}

// Without the Settings permission only the Database item stays reachable after a failed connection; with a good
// connection the seven settings items are hidden and their save buttons disabled.
void SettingsFrameTest::withoutSettingsPermission()
{
    QVERIFY(fx.prepare());
    fx.user = QStringLiteral("viewer");
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    for (QToolButton *item : {f->SettingsDatabase, f->SettingsCalibration, f->SettingsReports, f->SettingsTables,
                              f->SettingsStatus, f->SettingsLabels, f->SettingsOther})
        QVERIFY2(item->isHidden(), qPrintable(item->objectName()));
    for (QToolButton *item : {f->TarnwickHelp, f->ReportHelp, f->AboutItem, f->SecurityButton, f->ExitItem})
        QVERIFY2(!item->isHidden(), qPrintable(item->objectName()));
    QVERIFY(!f->CalibrationSaveButton->isEnabled());
    QVERIFY(!f->LabelsSaveButton->isEnabled());
    QVERIFY(!f->AutoLogonCheckbox->isEnabled());
    // The view does not open on the hidden Database page but on the first page still listed.
    fx.openView();
    QCOMPARE(f->current_page_index(), 10);
    QVERIFY(f->SecurityButton->isChecked());
}

void SettingsFrameTest::screenshots_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("shown");   // controls that must be visible on the page
    QTest::newRow("database") << "SettingsDatabase"
                              << QStringList{"cxGageFieldsGrid1DBTableView1", "AddGageFieldButton", "AccessRadio",
                                             "ODBCRadio", "AccessDatabaseFile", "AeroSpeedButton1", "DSNFile",
                                             "Label22", "Prefix", "SNDigitsSpin", "SuffixDigitsSpin",
                                             "IncrementWhenCopy", "SettingsDatabaseSaveButton"};
    QTest::newRow("calibration") << "SettingsCalibration"
                                 << QStringList{"cxCalibrationFieldsDBTableView1", "OneDayBeforeRadio",
                                                "OneMonthBeforeRadio", "SNCombo", "SN2Combo", "OverdueByUses",
                                                "SMTPEdit", "SMTPPassEdit", "AddressesEdit", "SendEmailButton",
                                                "CalibrationSaveButton"};
    QTest::newRow("reports") << "SettingsReports"
                             << QStringList{"OverdueReportEdit", "GetOverdueReportButton", "EditOverdueReportButton",
                                            "CheckOutReportEdit", "EditCheckoutButton", "ReportsSaveButton"};
    QTest::newRow("tables") << "SettingsTables"
                            << QStringList{"CleanDatabaseButton", "GageDataTableRadio", "GageDataFieldName",
                                           "AddDatabaseFieldButton", "BooleanFieldRadio", "DeleteDatabaseFieldButton"};
    QTest::newRow("status") << "SettingsStatus"
                            << QStringList{"AdvSmoothListBox1", "BitBtn1", "AeroButton1", "AeroBitBtn9"};
    QTest::newRow("labels") << "SettingsLabels"
                            << QStringList{"ColorLabelCheckbox", "MaskEdit1", "AdvColorSelector1", "AdvColorSelector5",
                                           "ComboBox2", "LabelReportEdit", "EditLabelReportButton", "LabelsSaveButton"};
    QTest::newRow("other") << "SettingsOther"
                           << QStringList{"ScriptMemo", "LanguageCombobox", "Label10", "AutoSave", "ThemeCombobox",
                                          "AutoLogonCheckbox", "UseCheckOutCheckBox", "PrintDialogCheckBox",
                                          "AeroBitBtn11"};
    QTest::newRow("security") << "SecurityButton"
                              << QStringList{"UserNameLabel", "CheckInCheckbox", "EditReportsCheckbox", "LoginButton",
                                             "LogoutButton", "ChangePasswordButton", "AdministrationButton"};
}

// Each page shown in the open settings view, saved as a picture to look at; what it must show is checked here.
void SettingsFrameTest::screenshots()
{
    QFETCH(QString, item);
    QFETCH(QStringList, shown);
    QVERIFY(fx.prepare("[Tarnwick]\r\nPrefixString=GX\r\nOverDueTime=2\r\nSMTPServer=mail.example.com\r\n"
                       "SMTPPass=secret\r\nOverDueReport=overdue.fr3\r\nUseColorLabels=1\r\nYear1Color=255\r\n"
                       "Year2Color=65280\r\nYear3Color=16711680\r\nYear4Color=65535\r\nYear5Color=16776960\r\n"
                       "[Icons]\r\nICON_4=4, Repair, repair.png\r\n"));
    testfiles::writeFile(fx.folder() + QStringLiteral("calscript.bas"), "' default calibration script\nprint 1\n");
    QVERIFY(fx.start());
    MainForm->resize(1000, 760);
    fx.openView();
    TFrame1 *f = fx.frame();
    f->findChild<QToolButton *>(item)->click();
    QCoreApplication::processEvents();
    QVERIFY(f->isVisible());
    for (const QString &name : shown) {
        auto *control = f->findChild<QWidget *>(name);
        QVERIFY2(control && control->isVisible(), qPrintable(name));
        // Nothing lies outside the page: the whole control is within the frame's visible area.
        const QRect area(control->mapTo(f, QPoint(0, 0)), control->size());
        QVERIFY2(f->rect().contains(area), qPrintable(name));
    }
    QVERIFY(f->findChild<QToolButton *>(item)->isChecked());
    QCOMPARE(f->SMTPPassEdit->displayText().size(), 6);   // shown masked
    QVERIFY(!f->SMTPPassEdit->displayText().contains(QLatin1Char('s')));
    const QString file = testoutput::path(QStringLiteral("settings-") + item + QStringLiteral(".png"));
    QVERIFY(MainForm->grab().save(file));
}

QTEST_MAIN(SettingsFrameTest)
#include "tst_settingsframe.moc"
