// Interface texts and language files: loading a .lang file (complete, partial, broken, missing), the language list
// of the settings frame, and the texts reaching the controls at start and at a settings save.
#include "tests/app/settings/FrameFixture.h"
#include "tests/support/TestOutput.h"

#include "app/common/Translations.h"
#include "app/ui/settings/ApplyTranslations.h"
#include "platform/grid/GridView.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <sys/stat.h>

using namespace TarnwickTypes;

namespace {

const QString kShippedGerman = QStringLiteral(TARNWICK_SOURCE_DIR "/data/German.lang");

QString caption_of(QObject *control)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control))   // a button showing a picture says it in its tip
        return button->property("captionAsToolTip").toBool() ? button->toolTip() : button->text();
    if (auto *box = qobject_cast<QGroupBox *>(control))
        return box->title();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *action = qobject_cast<QAction *>(control))
        return action->text();
    return QStringLiteral("?");
}

bool inside(const QObject *object, const QObject *root)
{
    for (; object; object = object->parent())
        if (object == root)
            return true;
    return false;
}

// Every control the text table names, with its caption now: "key control" -> caption. The controls are found
// independently of apply_translations, by the table's names.
QMap<QString, QString> captions()
{
    QMap<QString, QString> shown;
    QWidget *frame = MainForm->Frame11;
    const auto collect = [&](const char *key, const char *names, QWidget *scope, const QObject *excluded) {
        for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString id = QLatin1String(key) + QLatin1Char(' ') + name;
            if (name.startsWith(QLatin1String("tab:AdvPage"))) {
                shown[id] = MainForm->AdvToolBarPager1->tabBar()->tabText(name.mid(11).toInt() - 1);
                continue;
            }
            for (QObject *control : scope->findChildren<QObject *>(name))
                if (!excluded || !inside(control, excluded))
                    shown[id + QLatin1Char(' ') + QLatin1String(control->metaObject()->className())] =
                        caption_of(control);
            for (GridView *view : scope->findChildren<GridView *>())
                if (!view->objectName().isEmpty() && name.startsWith(view->objectName())) {
                    const int column = view->columnOfField(name.mid(view->objectName().size()));
                    if (column >= 0)
                        shown[id] = view->columnCaption(column);
                }
        }
    };
    for (const Translations::TextEntry &entry : Translations::table()) {
        collect(entry.key, entry.mainControls, MainForm, frame);
        collect(entry.key, entry.frameControls, frame, nullptr);
    }
    return shown;
}

}  // namespace

class LanguagesTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { fx.finish(); }
    void loadLanguage_data();
    void loadLanguage();
    void brokenFileToldOnce();
    void shippedGermanIsComplete();
    void languageList();
    void oneKeyChangesExactlyItsCaptions();
    void brokenFileKeepsEnglish();
    void appliedAtStart();
    void fullPathLoadedNotApplied();
    void backToEnglish();

private:
    void choose_and_save(const QString &language);
    FrameFixture fx;
};

void LanguagesTest::loadLanguage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");   // written as the name in the user data folder unless null
    QTest::addColumn<QString>("print");     // T_PRINT afterwards
    QTest::addColumn<QString>("file_");     // T_FILE afterwards
    QTest::addColumn<bool>("told");

    // Keys a file lacks keep English without a word: a file may give only the texts it changes.
    QTest::newRow("one key") << "de.lang" << QByteArray("[Language]\nT_PRINT=Drucken\n") << "Drucken" << "File" << false;
    QTest::newRow("key in other case, section too") << "de.lang" << QByteArray("[language]\nt_print=Drucken\n")
                                                    << "Drucken" << "File" << false;
    QTest::newRow("empty value empties") << "de.lang" << QByteArray("[Language]\nT_PRINT=\n") << "" << "File" << false;
    QTest::newRow("no section Language") << "de.lang" << QByteArray("[Sprache]\nT_PRINT=Drucken\n") << "Print"
                                         << "File" << false;
    QTest::newRow("not text at all") << "de.lang" << QByteArray("\x00\x01\x02\xff\xfe", 5) << "Print" << "File" << false;
    // Only a file that cannot be read is named; "<...>" makes one (see loadLanguage).
    QTest::newRow("as large as a language file may be") << "de.lang" << QByteArray("<limit>") << "Drucken" << "File"
                                                         << false;
    QTest::newRow("larger than any language file") << "de.lang" << QByteArray("<over>") << "Print" << "File" << true;
    QTest::newRow("named pipe") << "de.lang" << QByteArray("<fifo>") << "Print" << "File" << true;
    QTest::newRow("link to an endless device") << "de.lang" << QByteArray("<zero>") << "Print" << "File" << true;
    QTest::newRow("missing file: English, nothing said") << "gone.lang" << QByteArray() << "Print" << "File" << false;
    QTest::newRow("Default - English") << "Default - English" << QByteArray() << "Print" << "File" << false;
    QTest::newRow("empty name") << "" << QByteArray() << "Print" << "File" << false;
}

// load_language returns every text to English first, then takes what the file gives.
void LanguagesTest::loadLanguage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, print);
    QFETCH(QString, file_);
    QFETCH(bool, told);
    QVERIFY(fx.prepare());
    ProductCodes::UserDataPath = fx.folder();
    const QString path = fx.folder() + name;
    if (file == "<limit>" || file == "<over>") {   // the texts, then blanks up to the size
        testfiles::writeFile(path, "[Language]\nT_PRINT=Drucken\n");
        QFile padded(path);
        QVERIFY(padded.open(QIODevice::Append));
        padded.write(QByteArray(LanguageFileLimit - padded.size() + (file == "<over>" ? 1 : 0), ' '));
    } else if (file == "<fifo>") {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (file == "<zero>") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (!file.isNull()) {
        testfiles::writeFile(path, file);
    }
    // A language loaded before: nothing of it survives.
    testfiles::writeFile(fx.folder() + QStringLiteral("old.lang"), "[Language]\nT_FILE=Alt\nT_PRINT=Alt\n");
    load_language(QStringLiteral("old.lang"));
    fx.questions.clear();
    load_language(name);
    QCOMPARE(interface_text("T_PRINT"), print);
    QCOMPARE(interface_text("T_FILE"), file_);
    QCOMPARE(interface_text("T_SECURITY_PAGE"), QStringLiteral("Sequrity Page"));
    QCOMPARE(fx.titles(), told ? QStringList{"Language File"} : QStringList());
    if (told)
        QVERIFY(fx.questions.first().body.startsWith(path + QStringLiteral(" cannot be read (it is ")));
    QFile::remove(path);
    set_english_texts();
}

// A broken file is named once per run, however often it is loaded; a file that cannot be read at all (here a
// folder) is told as such.
void LanguagesTest::brokenFileToldOnce()
{
    QVERIFY(fx.prepare());
    ProductCodes::UserDataPath = fx.folder();
    QVERIFY(QDir().mkpath(fx.folder() + QStringLiteral("Folder.lang")));
    load_language(QStringLiteral("Folder.lang"));
    load_language(QStringLiteral("Folder.lang"));
    QCOMPARE(fx.titles(), QStringList{"Language File"});
    QCOMPARE(fx.questions.first().body,
             fx.folder() + QStringLiteral("Folder.lang cannot be read (it is a folder, not a file). English is shown."));
    QCOMPARE(interface_text("T_EXIT"), QStringLiteral("Exit Tarnwick"));
    // A full path is used as it is.
    testfiles::writeFile(fx.folder() + QStringLiteral("sub/x.lang"), "[Language]\nT_EXIT=Ende\n");
    load_language(fx.folder() + QStringLiteral("sub/x.lang"));
    QCOMPARE(interface_text("T_EXIT"), QStringLiteral("Ende"));
    set_english_texts();
}

void LanguagesTest::shippedGermanIsComplete()
{
    QVERIFY(fx.prepare());
    const QString path = kShippedGerman;
    QCOMPARE(language_file_problem(path), QString());
    QCOMPARE(language_file_missing_keys(path), QStringList());
    load_language(path);
    QCOMPARE(fx.titles(), QStringList());
    for (const Translations::TextEntry &entry : Translations::table())
        QVERIFY2(!interface_text(entry.key).isEmpty(), entry.key);
    QCOMPARE(interface_text("T_OVERDUE"), QStringLiteral("Überfällig"));   // read as UTF-8
    QCOMPARE(interface_text("T_SAVE_AND_CLOSE"), QStringLiteral("Speichern und schließen"));
    set_english_texts();
}

// "Default - English" first, then the .lang files sorted by name; the setting's file selected, and loaded,
// regardless of case.
void LanguagesTest::languageList()
{
    QVERIFY(fx.prepare("[Tarnwick]\r\nLanguageFile=german.LANG\r\n"));
    for (const char *name : {"German.lang", "afrikaans.lang", "Zulu.lang", "notes.txt"})
        testfiles::writeFile(fx.folder() + QLatin1String(name),
                             "[Language]\nT_FILE=" + QByteArray(name).left(4) + "\n");
    QVERIFY(fx.start());
    QCOMPARE(MainForm->AdvToolBarPager1->fileButton()->text(), QStringLiteral("Germ"));
    QComboBox *list = fx.frame()->LanguageCombobox;
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    QCOMPARE(items, (QStringList{"Default - English", "afrikaans.lang", "German.lang", "Zulu.lang"}));
    QCOMPARE(list->currentText(), QStringLiteral("German.lang"));
}

void LanguagesTest::choose_and_save(const QString &language)
{
    QComboBox *list = fx.frame()->LanguageCombobox;
    const int index = list->findText(language);
    QVERIFY2(index >= 0, qPrintable(language));
    list->setCurrentIndex(index);
    fx.frame()->AeroBitBtn11->click();
}

// A file whose section holds only T_PRINT: after choosing it and saving, the Print buttons read "Drucken" and every
// other caption is English; a file that gives only some texts is a normal case: nothing is said.
void LanguagesTest::oneKeyChangesExactlyItsCaptions()
{
    QVERIFY(fx.prepare());
    testfiles::writeFile(fx.folder() + QStringLiteral("German.lang"), "[Language]\r\nT_PRINT=Drucken\r\n");
    QVERIFY(fx.start());
    apply_translations(*MainForm);   // English everywhere, to compare with
    const QMap<QString, QString> english = captions();
    QVERIFY2(english.size() > 120, qPrintable(QString::number(english.size())));
    // Every settings-frame control of the table is there to show its text.
    for (const Translations::TextEntry &entry : Translations::table())
        for (const QString &name : QString::fromLatin1(entry.frameControls).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(std::any_of(english.keyBegin(), english.keyEnd(),
                                 [&](const QString &id) { return id.section(QLatin1Char(' '), 1, 1) == name; }),
                     qPrintable(name));
    choose_and_save(QStringLiteral("German.lang"));
    const QMap<QString, QString> german = captions();
    QCOMPARE(german.keys(), english.keys());
    QStringList changed;
    for (auto it = german.cbegin(); it != german.cend(); ++it)
        if (it.value() != english.value(it.key()))
            changed << it.key().section(QLatin1Char(' '), 0, 1) + QLatin1Char('=') + it.value();
    QCOMPARE(changed, (QStringList{"T_PRINT CheckinPrintButton=Drucken", "T_PRINT CustReportPrint=Drucken",
                                   "T_PRINT PrintCalibrationButton=Drucken", "T_PRINT PrintGageButton=Drucken",
                                   "T_PRINT PrintOverdueButton=Drucken"}));
    QCOMPARE(fx.titles(), QStringList());
    QVERIFY(fx.iniBytes().contains("LanguageFile=German.lang"));
}

// A file that cannot be read (here larger than any language file) chosen and saved: its message once, English texts;
// choosing it again says nothing new.
void LanguagesTest::brokenFileKeepsEnglish()
{
    QVERIFY(fx.prepare());
    testfiles::writeFile(fx.folder() + QStringLiteral("Broken.lang"), "[Language]\r\nT_PRINT=Drucken\r\n");
    QVERIFY(QFile::resize(fx.folder() + QStringLiteral("Broken.lang"), LanguageFileLimit + 1));
    QVERIFY(fx.start());
    apply_translations(*MainForm);
    const QMap<QString, QString> english = captions();
    choose_and_save(QStringLiteral("Broken.lang"));
    QCOMPARE(captions(), english);
    QCOMPARE(fx.titles(), QStringList{"Language File"});
    QCOMPARE(fx.questions.first().body,
             fx.folder() + QStringLiteral("Broken.lang cannot be read (it is larger than 1 MB (%1 bytes)). "
                                          "English is shown.").arg(LanguageFileLimit + 1));
    fx.openView();
    choose_and_save(QStringLiteral("Default - English"));
    fx.openView();
    choose_and_save(QStringLiteral("Broken.lang"));
    QCOMPARE(fx.titles(), QStringList{"Language File"});
}

// The shipped German file chosen in the settings: applied after the login at start.
void LanguagesTest::appliedAtStart()
{
    QVERIFY(fx.prepare("[Tarnwick]\r\nLanguageFile=German.lang\r\n"));
    QVERIFY(QFile::copy(kShippedGerman, fx.folder() + QStringLiteral("German.lang")));
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    QCOMPARE(MainForm->AdvToolBarPager1->fileButton()->text(), QStringLiteral("Datei"));
    QCOMPARE(MainForm->AdvToolBarPager1->tabBar()->tabText(0), QStringLiteral("Überfällig"));
    QCOMPARE(f->SettingsDatabase->text(), QStringLiteral("Einstellungen - Datenbank"));
    QCOMPARE(f->SettingsReports->text(), QStringLiteral("Settings - Reports"));   // no key: design caption
    QCOMPARE(f->OneDayBeforeRadio->text(), QStringLiteral("Tag"));
    QCOMPARE(f->LoginButton->text(), QStringLiteral("Anmelden"));
    QCOMPARE(f->SettingsDatabaseSaveButton->text(), QStringLiteral("Speichern und schließen"));
    QCOMPARE(f->AeroBitBtn11->text(), QStringLiteral("Save and Close"));          // not in the table
    GridView *grid = f->cxGageFieldsGrid1DBTableView1;
    QCOMPARE(grid->columnCaption(grid->columnOfField(QStringLiteral("heading"))), QStringLiteral("Überschrift"));
    QStringList boxes;   // the main window's and the frame's AdvGroupBox6 each have their own text
    for (QGroupBox *box : MainForm->findChildren<QGroupBox *>(QStringLiteral("AdvGroupBox6")))
        boxes << box->title();
    boxes.sort();
    QCOMPARE(boxes, (QStringList{"Access-Datenbankdatei:", "Ausgegebene Prüfmittel"}));
    QCOMPARE(f->AdvGroupBox6->title(), QStringLiteral("Access-Datenbankdatei:"));
    QCOMPARE(fx.titles(), QStringList());

    f->SecurityButton->click();
    fx.openView();
    QCoreApplication::processEvents();
    QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("settings-security-german.png"))));

    // The first save after the start applies the language again although it did not change; later saves do not.
    QToolButton *file = MainForm->AdvToolBarPager1->fileButton();
    file->setText(QStringLiteral("changed"));
    f->AeroBitBtn11->click();
    QCOMPARE(file->text(), QStringLiteral("Datei"));
    file->setText(QStringLiteral("changed"));
    fx.openView();
    f->AeroBitBtn11->click();
    QCOMPARE(file->text(), QStringLiteral("changed"));
}

// LanguageFile naming a file by its full path: not in the list, so item 0 shows and nothing is applied.
void LanguagesTest::fullPathLoadedNotApplied()
{
    QVERIFY(fx.prepare());
    const QString path = fx.folder() + QStringLiteral("elsewhere/Mine.lang");
    testfiles::writeFile(path, "[Language]\nT_FILE=Mine\n");
    testfiles::writeFile(fx.iniPath(), "[Tarnwick]\r\nLanguageFile=" + path.toUtf8() + "\r\n");
    QVERIFY(fx.start());
    QCOMPARE(fx.frame()->LanguageCombobox->currentIndex(), 0);
    QCOMPARE(interface_text("T_FILE"), QStringLiteral("Mine"));
    QCOMPARE(MainForm->AdvToolBarPager1->fileButton()->text(), QStringLiteral("File"));
}

// Back to "Default - English": the English texts, which differ from the design captions in places.
void LanguagesTest::backToEnglish()
{
    QVERIFY(fx.prepare("[Tarnwick]\r\nLanguageFile=German.lang\r\n"));
    QVERIFY(QFile::copy(kShippedGerman, fx.folder() + QStringLiteral("German.lang")));
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    choose_and_save(QStringLiteral("Default - English"));
    QCOMPARE(MainForm->AdvToolBarPager1->tabBar()->tabText(4), QStringLiteral("Check In"));
    QCOMPARE(f->OneDayBeforeRadio->text(), QStringLiteral("Day"));
    QCOMPARE(f->oneWeekBeforeRadio->text(), QStringLiteral("Week"));
    QCOMPARE(f->Label29->text(), QStringLiteral("Sequrity Page"));
    QVERIFY(f->SettingsTables->text() != f->SettingsReports->text());
    QVERIFY(fx.iniBytes().contains("LanguageFile=Default - English"));
}

QTEST_MAIN(LanguagesTest)
#include "tst_languages.moc"
