/*
 * Checks how the settings pass between text and TarnwickSettings. fromText loads bytes into an
 * IniFile and runs read_settings on it, so those cases never touch the disk. The file cases
 * instead use read_settings_file and save_settings_file on a path in a QTemporaryDir and read the
 * result back with readFile. The cases pin the defaults and the write order, the ranges the
 * integers are held to, what a save must leave as it was, letter case in names, the permission
 * bits a password brings, and a save whose target cannot be replaced.
 */
#include "app/data/SettingsFile.h"
#include "platform/ini/IniFile.h"

#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using testfiles::writeFile;

// Gives empty bytes when the file cannot be opened, so the startsWith and contains checks that
// follow fail instead of passing on stale data.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TarnwickSettings fromText(const QByteArray &text)
{
    IniFile ini;
    ini.loadFromBytes(text);
    return read_settings(ini);
}

}  // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void noFileGivesEveryDefaultInWriteOrder();
    void limitedIntegers_data();
    void limitedIntegers();
    void unreadableValuesGiveDefaults_data();
    void unreadableValuesGiveDefaults();
    void bothDatabaseKeysSurviveASave();
    void keyInOtherLetterCaseIsTheSameKey();
    void saveKeepsWhatItDoesNotWrite();
    void pathSubstitutionReadOnlyWhenOn_data();
    void pathSubstitutionReadOnlyWhenOn();
    void iconsWrittenOnlyWhenAsked();
    void passwordKeepsFileFromOthers_data();
    void passwordKeepsFileFromOthers();
    void unreadableFileIsNotOverwritten();
};

// Reading no file and writing the result into an empty file gives every written key, in the save's order, with
// its default value.
void TestSettingsFile::noFileGivesEveryDefaultInWriteOrder()
{
    // Nothing is written into the directory, so the path names a file that does not exist.
    QTemporaryDir dir;
    const TarnwickSettings s = read_settings_file(dir.filePath("Tarnwick.ini"));
    IniFile out;
    // With false, section Icons is not written, so the expected text holds section Tarnwick alone.
    write_settings(out, s, false);
    // These are the 36 written keys in save order. 12632256 is 0xC0C0C0, the grey that YearColors
    // also falls back to in unreadableValuesGiveDefaults.
    const QByteArray expected =
        "[Tarnwick]\nPrefixString=\nSNDigits=4\nSuffixDigits=2\nSNItem1Field=\nSNItem2Field=\n"
        "Database=gages.mdb\nDSNFile=gages.dsn\nOverDueTime=1\nOverDueReport=\nGageReport=\nCheckOutReport=\n"
        "CalibrationReport=\nCalibrationHistoryReport=\nLabelReport=\nIncrementSuffix=0\nUseOverdueByUses=0\n"
        "UseCheckOutLog=0\nUsePrintDialog=0\nDatabaseType=0\nStyle=0\nAutoLogin=0\nLabelPrinter=\n"
        "UseColorLabels=0\nYear1Color=12632256\nYear2Color=12632256\nYear3Color=12632256\nYear4Color=12632256\n"
        "Year5Color=12632256\nStartYearColor=2011\nAutoSave=0\nLanguageFile=\nSMTPServer=\nSMTPUser=\n"
        "SMTPPass=\nEmailAddresses=\nEmailPort=587\n";
    QCOMPARE(out.toBytes(), expected);

    // These members are read but never written, so their defaults can only be checked on the
    // struct.
    QVERIFY(s.UsePictures);
    QVERIFY(!s.UseMailLog);
    QVERIFY(!s.SubstitutePaths);
    QVERIFY(s.SMTPVerifyPeer);
    QVERIFY(s.SMTPCAFile.isEmpty() && s.LegacyPasswordKey.isEmpty());
    for (const QString &icon : s.Icons)
        QVERIFY(icon.isEmpty());
    // Reading a missing file must leave it missing.
    QVERIFY(!QFile::exists(dir.filePath("Tarnwick.ini")));   // reading creates nothing
}

void TestSettingsFile::limitedIntegers_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("overdue");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("snDigits");
    QTest::addColumn<int>("suffixDigits");
    // An absent key gives the defaults: OverDueTime 1, Style 0, SNDigits 4, SuffixDigits 2.
    QTest::newRow("none given") << QByteArray() << 1 << 0 << 4 << 2;
    QTest::newRow("overdue none chosen") << QByteArray("OverDueTime=0") << 0 << 0 << 4 << 2;
    QTest::newRow("overdue month") << QByteArray("OverDueTime=3") << 3 << 0 << 4 << 2;
    // OverDueTime is kept only within 0 to 3. Outside that range it falls back to 1 rather than
    // being clamped, so 4 gives 1, not 3.
    QTest::newRow("overdue above range") << QByteArray("OverDueTime=4") << 1 << 0 << 4 << 2;
    QTest::newRow("overdue negative") << QByteArray("OverDueTime=-1") << 1 << 0 << 4 << 2;
    QTest::newRow("style black") << QByteArray("Style=2") << 1 << 2 << 4 << 2;
    // Kept as written: the window then applies no theme at all.
    QTest::newRow("style above range") << QByteArray("Style=3") << 1 << 3 << 4 << 2;
    // A negative Style is kept as written as well.
    QTest::newRow("style negative") << QByteArray("Style=-2") << 1 << -2 << 4 << 2;
    QTest::newRow("serial digits in range") << QByteArray("SNDigits=6") << 1 << 0 << 6 << 2;
    // SNDigits 0 stands for any width and is kept. Other values are held to 3 through 6, so 1, 2
    // and -1 give 3, and 12 gives 6.
    QTest::newRow("serial digits below") << QByteArray("SNDigits=1") << 1 << 0 << 3 << 2;
    QTest::newRow("serial digits above") << QByteArray("SNDigits=12") << 1 << 0 << 6 << 2;
    QTest::newRow("serial digits any width") << QByteArray("SNDigits=0") << 1 << 0 << 0 << 2;
    QTest::newRow("serial digits two") << QByteArray("SNDigits=2") << 1 << 0 << 3 << 2;
    QTest::newRow("serial digits negative") << QByteArray("SNDigits=-1") << 1 << 0 << 3 << 2;
    // SuffixDigits 0 reads as 2, 7 is held to 6, and 3 is kept.
    QTest::newRow("suffix digits below") << QByteArray("SuffixDigits=0") << 1 << 0 << 4 << 2;
    QTest::newRow("suffix digits above") << QByteArray("SuffixDigits=7") << 1 << 0 << 4 << 6;
    QTest::newRow("suffix digits in range") << QByteArray("SuffixDigits=3") << 1 << 0 << 4 << 3;
}

void TestSettingsFile::limitedIntegers()
{
    QFETCH(QByteArray, line);
    QFETCH(int, overdue);
    QFETCH(int, style);
    QFETCH(int, snDigits);
    QFETCH(int, suffixDigits);
    // The line goes into section Tarnwick. In "none given" it is empty and the section has no
    // keys.
    const TarnwickSettings s = fromText("[Tarnwick]\n" + line + "\n");
    QCOMPARE(s.OverDueTime, overdue);
    QCOMPARE(s.Style, style);
    QCOMPARE(s.SNDigits, snDigits);
    QCOMPARE(s.SuffixDigits, suffixDigits);
}

void TestSettingsFile::unreadableValuesGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("words") << QByteArray("maybe");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("number then word") << QByteArray("3x");
}

void TestSettingsFile::unreadableValuesGiveDefaults()
{
    QFETCH(QByteArray, text);
    QByteArray file = "[Tarnwick]\n";
    // The same text goes to integer, boolean and colour keys alike, so each kind shows its
    // fallback. With "3x", a leading number followed by letters is not taken as a number.
    for (const char *key : {"SNDigits", "OverDueTime", "DatabaseType", "Style", "UsePictures", "AutoSave",
                            "Year3Color", "SMTPVerifyPeer"})
        file += QByteArray(key) + '=' + text + '\n';
    const TarnwickSettings s = fromText(file);
    QCOMPARE(s.SNDigits, 4);
    QCOMPARE(s.OverDueTime, 1);
    QCOMPARE(s.DatabaseType, 0);
    QCOMPARE(s.Style, 0);
    QVERIFY(s.UsePictures);
    QVERIFY(!s.AutoSave);
    // YearColors is zero-based: index 2 holds Year3Color.
    QCOMPARE(s.YearColors[2], QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(s.SMTPVerifyPeer);
}

// A start on one kind of database still reads the other kind's key, so the save writes it back unchanged.
void TestSettingsFile::bothDatabaseKeysSurviveASave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    const QByteArray before = "[Tarnwick]\r\nDatabase=C:\\temp\\new\\gages.mdb\r\nDSNFile=server.dsn\r\n"
                              "DatabaseType=1\r\n";
    writeFile(path, before);
    const TarnwickSettings s = read_settings_file(path);
    QCOMPARE(s.DatabaseType, 1);
    QCOMPARE(s.Database, QStringLiteral("C:\\temp\\new\\gages.mdb"));
    QCOMPARE(s.DSNFile, QStringLiteral("server.dsn"));
    QVERIFY(save_settings_file(path, s, false, nullptr));
    // The three original lines, CRLF endings included, must still open the file unchanged; the
    // save's other keys come after them.
    QVERIFY(readFile(path).startsWith(before));
}

void TestSettingsFile::keyInOtherLetterCaseIsTheSameKey()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    // Section and key are spelled in another letter case than the save writes them, and the read
    // still finds them.
    writeFile(path, "[TARNWICK]\ndatabase=old.mdb\n");
    TarnwickSettings s = read_settings_file(path);
    QCOMPARE(s.Database, QStringLiteral("old.mdb"));
    s.Database = QStringLiteral("/srv/gages.mdb");
    QVERIFY(save_settings_file(path, s, false, nullptr));
    const QByteArray after = readFile(path);
    // The value is replaced where it stood, keeping the file's own spelling of section and key.
    QVERIFY(after.startsWith("[TARNWICK]\ndatabase=/srv/gages.mdb\n"));
    // "atabase=" matches both Database= and database=, while DatabaseType= does not match it. A
    // count of 1 therefore proves no second key in the save's spelling was added.
    QCOMPARE(after.count("atabase="), 1);
}

void TestSettingsFile::saveKeepsWhatItDoesNotWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    // The head holds a comment, read-only keys and an unknown key, and the tail holds another
    // section. A save must keep all of these.
    const QByteArray head = "; site settings\n[Tarnwick]\nSubstitutePaths=1\nSubstitutePathFrom1=C:\\pics\n"
                            "UsePictures=0\nCustomerKey=abc\n";
    const QByteArray tail = "\n[Other]\nX=1\n";
    writeFile(path, head + tail);
    TarnwickSettings s = read_settings_file(path);
    s.GageReport = QStringLiteral("gage.fr3");
    QVERIFY(save_settings_file(path, s, false, nullptr));
    const QByteArray after = readFile(path);
    // The written keys go after the last existing line of section Tarnwick, starting with
    // PrefixString, so the head stays byte for byte.
    QVERIFY(after.startsWith(head + "PrefixString=\n"));
    // EmailPort is the last written key. The blank line and [Other] follow it unchanged.
    QVERIFY(after.endsWith("EmailPort=587\n" + tail));
    QVERIFY(after.contains("\nGageReport=gage.fr3\n"));
    // With false, no Icons section is created.
    QVERIFY(!after.contains("[Icons]"));
}

void TestSettingsFile::pathSubstitutionReadOnlyWhenOn_data()
{
    QTest::addColumn<QByteArray>("switchLine");
    QTest::addColumn<QString>("from3");
    // The lowercase "substitutepathfrom3" also shows that the lookup ignores letter case. Pairs
    // are read only when SubstitutePaths is 1; off or missing leaves both strings empty.
    QTest::newRow("on") << QByteArray("SubstitutePaths=1") << "C:\\three";
    QTest::newRow("off") << QByteArray("SubstitutePaths=0") << "";
    QTest::newRow("missing") << QByteArray() << "";
}

void TestSettingsFile::pathSubstitutionReadOnlyWhenOn()
{
    QFETCH(QByteArray, switchLine);
    QFETCH(QString, from3);
    const TarnwickSettings s = fromText("[Tarnwick]\n" + switchLine +
                                        "\nsubstitutepathfrom3=C:\\three\nSubstitutePathTo3=/srv/three\n");
    // Index 2 holds pair 3. Pair 1 is never given, so it stays empty.
    QCOMPARE(s.SubstitutePathFrom[2], from3);
    QCOMPARE(s.SubstitutePathTo[2].isEmpty(), from3.isEmpty());
    QVERIFY(s.SubstitutePathFrom[0].isEmpty());
}

void TestSettingsFile::iconsWrittenOnlyWhenAsked()
{
    // Each entry lands at the index named by the number in ICON_n, with no Tarnwick section
    // needed.
    TarnwickSettings s = fromText("[Icons]\nICON_5=5, Repair, repair.png\nICON_0=0, In\n");
    QCOMPARE(s.Icons[5], QStringLiteral("5, Repair, repair.png"));
    QCOMPARE(s.Icons[0], QStringLiteral("0, In"));
    s.Icons[5].clear();   // removed from the list
    s.Icons[7] = QStringLiteral("7, Lost, lost.png");

    // With false, the file's Icons section stays as loaded: the cleared ICON_5 keeps its value and
    // ICON_7 is not added.
    IniFile unchanged;
    unchanged.loadFromBytes("[Icons]\nICON_5=5, Repair, repair.png\n");
    write_settings(unchanged, s, false);
    QCOMPARE(unchanged.readString("Icons", "ICON_5"), QStringLiteral("5, Repair, repair.png"));
    QVERIFY(!unchanged.hasKey("Icons", "ICON_7"));

    IniFile changed;
    changed.loadFromBytes("[Icons]\nICON_5=5, Repair, repair.png\n");
    // With true, every entry is written: the cleared ICON_5 becomes empty, ICON_7 appears, and the
    // section holds ten keys.
    write_settings(changed, s, true);
    QCOMPARE(changed.readString("Icons", "ICON_5"), QString());
    QCOMPARE(changed.readString("Icons", "ICON_7"), QStringLiteral("7, Lost, lost.png"));
    QCOMPARE(changed.keys("Icons").size(), 10);
}

// The settings are shared by every user of the program: a password keeps the file from others by its group, never
// by its owner alone, and a group that may write keeps writing.
void TestSettingsFile::passwordKeepsFileFromOthers_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("groupWrites");
    QTest::addColumn<int>("mode");
    // The modes are octal. A password drops the others' read bit (0644 becomes 0640), a writing
    // group keeps its write bit (0664 becomes 0660), and without a password 0644 stays.
    QTest::newRow("with password") << "secret" << false << 0640;
    QTest::newRow("with password, group writes") << "secret" << true << 0660;
    QTest::newRow("without password") << "" << false << 0644;
}

void TestSettingsFile::passwordKeepsFileFromOthers()
{
    QFETCH(QString, password);
    QFETCH(bool, groupWrites);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    writeFile(path, "[Tarnwick]\nSMTPServer=mail\n");
    // The starting mode is set before the read and save, so the mode compared afterwards is what
    // the save left.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), groupWrites ? 0664 : 0644) == 0);
    TarnwickSettings s = read_settings_file(path);
    s.SMTPPass = password;
    QVERIFY(save_settings_file(path, s, false, nullptr));
    struct stat info{};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits of
    // st_mode.
    QCOMPARE(int(info.st_mode & 07777), mode);
    // The password must read back unchanged after the save.
    QCOMPARE(read_settings_file(path).SMTPPass, password);
}

void TestSettingsFile::unreadableFileIsNotOverwritten()
{
    QTemporaryDir dir;
    QString error;
    // The target is the directory itself. The save must return false, fill the error text, and
    // leave the directory in place.
    QVERIFY(!save_settings_file(dir.path(), TarnwickSettings(), false, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.path()).isDir());
}

// These cases need no widgets, so the main runs without a GUI.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
