/*
 * Tests IniFile, which reads and writes sectioned key=value text and keeps every byte of a loaded
 * file except the lines a write changes. Sections and keys match whatever their case, the first of
 * a repeated section or key is the one read, and values come back trimmed with one outer pair of
 * quotes removed. Most tests build an IniFile from bytes through parsed() and compare reads or
 * toBytes(). The file tests work in a QTemporaryDir: write the file with toFile(), load it by
 * path, write, save(), then read the bytes back with fromFile(). The integer, boolean and colour
 * readers return the given default for text they cannot read.
 */
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Gives an empty array when the file cannot be opened, so a missing target compares equal to
    // an empty text.
    static QByteArray fromFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Truncate replaces whatever was there; a failed open is recorded as a test failure but
    // returns only from this helper.
    static void toFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Parses from memory with no path behind it, for tests that check only reads and toBytes().
    static IniFile parsed(const QByteArray &bytes)
    {
        IniFile ini;
        ini.loadFromBytes(bytes);
        return ini;
    }

private slots:
    void keysIgnoreCase_data();
    void keysIgnoreCase();
    void firstOccurrenceWins();
    void writeUsesExistingKeyWhateverItsCase();
    void valuesAsRead_data();
    void valuesAsRead();
    void valuesSurviveWriteAndRead_data();
    void valuesSurviveWriteAndRead();
    void saveChangesOnlyItsLine_data();
    void saveChangesOnlyItsLine();
    void unchangedValueLeavesFileAlone();
    void missingKeyGoesToEndOfItsSection_data();
    void missingKeyGoesToEndOfItsSection();
    void encodingsRoundTrip_data();
    void encodingsRoundTrip();
    void integers_data();
    void integers();
    void booleans_data();
    void booleans();
    void colours_data();
    void colours();
    void removeKeyAndSection();
    void missingFileReadsEmpty();
    void unreadablePathFails();
    void failedSaveKeepsOldFile();
    void secretMode_data();
    void linksAreNeverWrittenThrough_data();
    void linksAreNeverWrittenThrough();
    void secretMode();
    void groupKept_data();
    void groupKept();
};

void TestIniFile::keysIgnoreCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("as written") << "Tarnwick" << "Database";
    QTest::newRow("main window spelling") << "Tarnwick" << "DataBase";
    QTest::newRow("lower case") << "tarnwick" << "database";
    QTest::newRow("upper case") << "TARNWICK" << "DATABASE";
}

void TestIniFile::keysIgnoreCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    // The key is written once as "Database": every spelling in the rows must find it, while keys()
    // reports the spelling from the file.
    const IniFile ini = parsed("[Tarnwick]\nDatabase=gages.mdb\n");
    QVERIFY(ini.hasKey(section, key));
    QCOMPARE(ini.readString(section, key), QStringLiteral("gages.mdb"));
    QCOMPARE(ini.keys(section), QStringList{QStringLiteral("Database")});
}

void TestIniFile::firstOccurrenceWins()
{
    // "[a]" repeats section A in another case, so its keys are not seen, and sections() lists each
    // name once, spelled as first met.
    const IniFile ini = parsed("[A]\nKey=first\nkey=second\n[B]\nKey=other\n[a]\nKey=third\nMore=x\n");
    QCOMPARE(ini.readString("A", "KEY"), QStringLiteral("first"));
    QCOMPARE(ini.keys("a"), QStringList{QStringLiteral("Key")});
    QCOMPARE(ini.sections(), (QStringList{"A", "B"}));
    QVERIFY(!ini.hasKey("A", "More"));   // only the first section of that name counts
}

void TestIniFile::writeUsesExistingKeyWhateverItsCase()
{
    IniFile ini = parsed("[Tarnwick]\nDataBase=old.mdb\nOther=1\n");
    // Key and section keep the spelling the file has; only the value changes, and the other lines
    // stay in place.
    ini.writeString("tarnwick", "database", "new.mdb");
    QCOMPARE(ini.toBytes(), QByteArray("[Tarnwick]\nDataBase=new.mdb\nOther=1\n"));
}

void TestIniFile::valuesAsRead_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("trimmed") << QByteArray("K =  value  ") << "value";
    QTest::newRow("quotes stripped") << QByteArray("K=\"quoted\"") << "quoted";
    QTest::newRow("blanks kept inside quotes") << QByteArray("K=\"  padded \"") << "  padded ";
    // Only the outermost pair is removed, so the value keeps its inner quotes: "twice" with quotes
    // around it.
    QTest::newRow("one pair only") << QByteArray("K=\"\"twice\"\"") << "\"twice\"";
    QTest::newRow("inner quotes kept") << QByteArray("K=say \"hi\" now") << "say \"hi\" now";
    QTest::newRow("lone quote kept") << QByteArray("K=\"open") << "\"open";
    QTest::newRow("backslashes") << QByteArray("K=C:\\temp\\new\\gages.mdb") << "C:\\temp\\new\\gages.mdb";
    QTest::newRow("commas") << QByteArray("K=5, Repair, repair.png") << "5, Repair, repair.png";
    // Only the first "=" splits key from value; the later ones belong to the value.
    QTest::newRow("equals in value") << QByteArray("K=DRIVER={x};PWD=a=b") << "DRIVER={x};PWD=a=b";
    // A ";" inside a value does not start a comment, so "a;b" is read whole.
    QTest::newRow("semicolon in value") << QByteArray("K=a;b") << "a;b";
    QTest::newRow("empty") << QByteArray("K=") << "";
}

void TestIniFile::valuesAsRead()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    // "default" is what a missing key gives; the "empty" row shows that an empty value does not
    // count as missing.
    QCOMPARE(parsed("[S]\n" + line + "\n").readString("S", "K", "default"), value);
}

void TestIniFile::valuesSurviveWriteAndRead_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("windows path") << "C:\\temp\\new\\gages.mdb";
    QTest::newRow("network path") << "\\\\server\\share\\x.png";
    QTest::newRow("status caption") << "5, Repair, repair.png";
    QTest::newRow("inner quotes") << "say \"hi\"";
    QTest::newRow("outer quotes") << "\"quoted\"";
    QTest::newRow("outer blanks") << "  padded  ";
    QTest::newRow("non-latin") << "Prüf Ωmega";
    QTest::newRow("empty") << "";
}

void TestIniFile::valuesSurviveWriteAndRead()
{
    QFETCH(QString, value);
    // K replaces an existing line and New adds one, so both write paths must give text that reads
    // back exactly, with the outer quotes and blanks that reading otherwise strips.
    IniFile ini = parsed("[S]\nK=old\n");
    ini.writeString("S", "K", value);
    ini.writeString("S", "New", value);
    const IniFile again = parsed(ini.toBytes());
    QCOMPARE(again.readString("S", "K"), value);
    QCOMPARE(again.readString("S", "New"), value);
}

void TestIniFile::saveChangesOnlyItsLine_data()
{
    QTest::addColumn<QByteArray>("eol");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
}

void TestIniFile::saveChangesOnlyItsLine()
{
    QFETCH(QByteArray, eol);
    // Comments, a key nothing asks for, an empty line and a line without "=" must all come out of
    // the save byte for byte.
    const QByteArrayList before = {"; settings of the workshop", "[Tarnwick]", "  Database = gages.mdb   ; kept?",
                                   "# another comment", "UnknownKey=keep me", "", "[Icons]", "ICON_0=0, In",
                                   "odd line without equals", "[Extra]", "Z=1"};
    QByteArrayList after = before;
    // The indent and "Database =" stay and the whole old value is replaced; since ";" belongs to
    // the value, the trailing "; kept?" goes with it.
    after[2] = "  Database =C:\\data\\new.mdb";

    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    // Joined with eol and ending in it, so each line-end style must be kept on save.
    toFile(path, before.join(eol) + eol);
    IniFile ini(path);
    ini.writeString("Tarnwick", "Database", "C:\\data\\new.mdb");
    ini.writeString("Icons", "ICON_0", "0, In");   // same value: no change
    QVERIFY(ini.save());
    QCOMPARE(fromFile(path), after.join(eol) + eol);
}

void TestIniFile::unchangedValueLeavesFileAlone()
{
    // Mixed line ends, a quoted value padded with blanks, and no final line end: writing the same
    // values again must change no byte.
    const QByteArray bytes("[S]\r\nK = \"v\"  \nL=1");
    IniFile ini = parsed(bytes);
    // "s" and "k" still find [S] and K, and "v" equals the quoted value as it is read.
    ini.writeString("s", "k", "v");
    ini.writeInteger("S", "L", 1);
    QVERIFY(!ini.isModified());
    QCOMPARE(ini.toBytes(), bytes);
}

void TestIniFile::missingKeyGoesToEndOfItsSection_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QByteArray>("after");
    // Section "a" finds [A]; the new key goes after its last key and before the blank line, with
    // the file's CR LF.
    QTest::newRow("before blank line and next section")
        << QByteArray("[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n") << "a"
        << QByteArray("[A]\r\nX=1\r\nNew=v\r\n\r\n[B]\r\nY=2\r\n");
    // A line end is added after the last line before the new key goes in.
    QTest::newRow("last section without final line end")
        << QByteArray("[A]\nX=1\n[B]\nY=2") << "B" << QByteArray("[A]\nX=1\n[B]\nY=2\nNew=v\n");
    QTest::newRow("new section at end of file")
        << QByteArray("; only a comment\n") << "C" << QByteArray("; only a comment\n[C]\nNew=v\n");
    // With no line end in the file to copy, LF is used.
    QTest::newRow("empty file") << QByteArray() << "C" << QByteArray("[C]\nNew=v\n");
}

void TestIniFile::missingKeyGoesToEndOfItsSection()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QByteArray, after);
    IniFile ini = parsed(before);
    ini.writeString(section, "New", "v");
    QVERIFY(ini.isModified());
    QCOMPARE(ini.toBytes(), after);
}

void TestIniFile::encodingsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("expectedAfterWrite");
    // Each row holds the same text in one encoding; reading must give the same strings, and a save
    // must keep the encoding, any byte order mark and the line ends.
    const QByteArray ansi("[S]\r\nName=Pr\xFC" "f\r\nOther=\x80 5\r\n");
    QTest::newRow("windows-1252") << ansi << int(IniFile::Encoding::Windows1252)
                                  << QByteArray("[S]\r\nName=Pr\xFC" "f 2\r\nOther=\x80 5\r\n");
    const QByteArray utf8("[S]\nName=Pr\xC3\xBC" "f\nOther=\xE2\x82\xAC 5\n");
    QTest::newRow("utf-8") << utf8 << int(IniFile::Encoding::Utf8)
                           << QByteArray("[S]\nName=Pr\xC3\xBC" "f 2\nOther=\xE2\x82\xAC 5\n");
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + utf8 << int(IniFile::Encoding::Utf8)
                                    << QByteArray("\xEF\xBB\xBF[S]\nName=Pr\xC3\xBC" "f 2\nOther=\xE2\x82\xAC 5\n");
    // Puts the UTF-16 byte order mark FF FE in front of the QString's UTF-16 units copied as they
    // lie in memory, which is little-endian order on a little-endian machine.
    const auto utf16 = [](const QString &s) {
        return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    QTest::newRow("utf-16 le") << utf16(QString::fromUtf8("[S]\r\nName=Prüf\r\nOther=€ 5\r\n"))
                               << int(IniFile::Encoding::Utf16Le)
                               << utf16(QString::fromUtf8("[S]\r\nName=Prüf 2\r\nOther=€ 5\r\n"));
}

void TestIniFile::encodingsRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QByteArray, expectedAfterWrite);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    toFile(path, bytes);

    IniFile ini(path);
    // The encoding is found from the loaded bytes alone.
    QCOMPARE(int(ini.encoding()), encoding);
    QCOMPARE(ini.readString("S", "Name"), QString::fromUtf8("Prüf"));
    QCOMPARE(ini.readString("S", "Other"), QString::fromUtf8("€ 5"));
    // The byte order mark counts as part of the bytes that must come back.
    QCOMPARE(ini.toBytes(), bytes);   // unchanged text gives back the same bytes

    ini.writeString("S", "Name", QString::fromUtf8("Prüf 2"));
    QVERIFY(ini.save());
    QCOMPARE(fromFile(path), expectedAfterWrite);
    // A fresh IniFile loads the saved file, so its encoding is detected again from the new bytes.
    QCOMPARE(IniFile(path).readString("S", "Name"), QString::fromUtf8("Prüf 2"));
}

void TestIniFile::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    // -99 is the default passed to readInteger, so rows that must not parse expect it back.
    const qint64 def = -99;
    QTest::newRow("decimal") << "42" << qint64(42);
    QTest::newRow("negative") << "-7" << qint64(-7);
    QTest::newRow("blanks") << "  8 " << qint64(8);
    QTest::newRow("0x hex") << "0x1F" << qint64(31);
    // 0xC0C0C0 = 192·65536 + 192·256 + 192 = 12632256.
    QTest::newRow("0X hex") << "0XC0C0C0" << qint64(12632256);
    QTest::newRow("dollar hex") << "$ff" << qint64(255);
    QTest::newRow("word") << "abc" << def;
    // The whole trimmed text must be a number; digits followed by other text give the default.
    QTest::newRow("number then word") << "12abc" << def;
    QTest::newRow("decimal point") << "1.5" << def;
    QTest::newRow("bare 0x") << "0x" << def;
    QTest::newRow("bare dollar") << "$" << def;
    QTest::newRow("bad hex") << "0xZZ" << def;
    // A sign after the "$" prefix makes the text unreadable.
    QTest::newRow("sign after prefix") << "$-1" << def;
    QTest::newRow("empty") << "" << def;
}

void TestIniFile::integers()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    const IniFile ini = parsed(("[S]\nK=" + text + "\n").toUtf8());
    QCOMPARE(ini.readInteger("S", "K", -99), value);
    // An absent key gives the default too.
    QCOMPARE(ini.readInteger("S", "Missing", -99), qint64(-99));
}

void TestIniFile::booleans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whenDefaultFalse");
    QTest::addColumn<bool>("whenDefaultTrue");
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("0") << "0" << false << false;
    // Any non-zero integer reads as true, as "-1" shows.
    QTest::newRow("non-zero integer") << "-1" << true << true;
    QTest::newRow("TRUE") << "TRUE" << true << true;
    QTest::newRow("no") << "no" << false << false;
    QTest::newRow("On") << "On" << true << true;
    QTest::newRow("off") << "off" << false << false;
    // Text that is neither a number nor a known word gives the default, so only these rows differ
    // between the two columns.
    QTest::newRow("unreadable") << "maybe" << false << true;
    QTest::newRow("empty") << "" << false << true;
}

void TestIniFile::booleans()
{
    QFETCH(QString, text);
    QFETCH(bool, whenDefaultFalse);
    QFETCH(bool, whenDefaultTrue);
    const IniFile ini = parsed(("[S]\nK=" + text + "\n").toUtf8());
    QCOMPARE(ini.readBool("S", "K", false), whenDefaultFalse);
    QCOMPARE(ini.readBool("S", "K", true), whenDefaultTrue);
}

void TestIniFile::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // The same colour is later passed as the default to readColor, so rows that must not read as a
    // colour expect it.
    const QColor def(1, 2, 3);
    QTest::newRow("silver decimal") << "12632256" << QColor(0xC0, 0xC0, 0xC0);
    // The integer holds red in its low byte and blue in its high byte: 255 is pure red and
    // 0xFF0000 pure blue.
    QTest::newRow("red is low byte") << "255" << QColor(255, 0, 0);
    QTest::newRow("blue is high byte") << "0xFF0000" << QColor(0, 0, 255);
    QTest::newRow("html form") << "#00ff80" << QColor(0, 255, 128);
    // This value lies above 0xFFFFFF and the next one below zero; both give the default.
    QTest::newRow("system colour number") << "0x80000005" << def;
    QTest::newRow("negative") << "-1" << def;
    QTest::newRow("word") << "silver" << def;
    QTest::newRow("bad html") << "#zzzzzz" << def;
}

void TestIniFile::colours()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    const IniFile ini = parsed(("[S]\nK=" + text + "\n").toUtf8());
    QCOMPARE(ini.readColor("S", "K", QColor(1, 2, 3)), colour);

    IniFile out;
    // In the default rows the default colour is written, so the write side is checked in every
    // row.
    out.writeColor("S", "K", colour);
    // writeColor stores the integer colorToWindows gives, so readInteger reads it back as a plain
    // number.
    QCOMPARE(out.readInteger("S", "K"), IniFile::colorToWindows(colour));
    QCOMPARE(out.readColor("S", "K"), colour);
}

void TestIniFile::removeKeyAndSection()
{
    // [a] repeats [A]; removeKey changes only the first, readable one, while removeSection removes
    // every section of that name, whatever its case.
    IniFile ini = parsed("[A]\nX=1\nY=2\n[B]\nZ=3\n[a]\nW=4\n[C]\nV=5\n");
    ini.removeKey("a", "x");
    QCOMPARE(ini.toBytes(), QByteArray("[A]\nY=2\n[B]\nZ=3\n[a]\nW=4\n[C]\nV=5\n"));
    ini.removeSection("A");
    QCOMPARE(ini.toBytes(), QByteArray("[B]\nZ=3\n[C]\nV=5\n"));
    QVERIFY(ini.isModified());
}

void TestIniFile::missingFileReadsEmpty()
{
    QTemporaryDir dir;
    IniFile ini;
    QString error;
    // A missing file counts as an empty one, and load still succeeds.
    QVERIFY(ini.load(dir.filePath("none.ini"), &error));
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readString("S", "K", "def"), QStringLiteral("def"));
    QVERIFY(!QFile::exists(dir.filePath("none.ini")));   // reading never creates the file
}

void TestIniFile::unreadablePathFails()
{
    QTemporaryDir dir;
    IniFile ini;
    QString error;
    // Loading a folder fails with a message, and the IniFile keeps the fact that its path could
    // not be read.
    QVERIFY(!ini.load(dir.path(), &error));   // a folder is not a file
    QVERIFY(!error.isEmpty());
    ini.writeString("S", "K", "v");
    // Even after a write, save() refuses the path that failed to load.
    QVERIFY(!ini.save(&error));   // what could not be read is never written over
    QVERIFY(error.contains("not written over"));
}

// A write that the file system refuses half-way (here: a file size limit) must not touch the old file.
void TestIniFile::failedSaveKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    const QByteArray old("[S]\nK=old\n");
    toFile(path, old);
    IniFile ini(path);
    // 20,000 characters make the saved file larger than the 4096-byte limit set below.
    ini.writeString("S", "K", QString(20000, u'x'));

    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which by default ends the process; with it ignored,
    // the write fails with an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved_ok = ini.save(&error);
    // Limit and handler are restored before any check, because a failing QVERIFY returns at once
    // and would leave them in force for the later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!saved_ok);
    QVERIFY(!error.isEmpty());
    // The old bytes are intact, so the new text never reached the file under its own name.
    QCOMPARE(fromFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Tarnwick.ini"});   // no temporary left
}

// A file holding a secret is kept from other users by its folder's group (0640, or 0660 when the group may write),
// never made readable by its owner alone; any other file keeps its mode.
void TestIniFile::secretMode_data()
{
    QTest::addColumn<int>("before");   // 0: no file yet
    QTest::addColumn<bool>("secret");
    QTest::addColumn<int>("after");
    QTest::newRow("new, secret") << 0 << true << 0640;
    QTest::newRow("existing readable, secret") << 0644 << true << 0640;
    QTest::newRow("existing owner only, secret") << 0600 << true << 0640;
    QTest::newRow("existing group-writable, secret") << 0664 << true << 0660;
    QTest::newRow("existing readable, kept") << 0644 << false << 0644;
}

void TestIniFile::secretMode()
{
    QFETCH(int, before);
    QFETCH(bool, secret);
    QFETCH(int, after);
    // A fixed umask makes the resulting modes independent of the environment; the old mask comes
    // back before the checks, as in failedSaveKeepsOldFile.
    const mode_t mask = ::umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    if (before) {
        toFile(path, "[S]\nK=1\n");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(before)) == 0);
    }
    IniFile ini(path);
    ini.writeString("S", "K", "2");
    // true marks the file as holding a secret; no error text is asked for.
    const bool saved = ini.save(nullptr, secret);
    ::umask(mask);
    QVERIFY(saved);
    struct stat info{};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    // The mask keeps the permission bits and drops the file type bits.
    QCOMPARE(int(info.st_mode & 07777), after);
}

// The file keeps its group: a secret gets the group of its folder (the user data folder's, shared by the users of
// the program), any other file the group of the one it replaces.
void TestIniFile::groupKept_data()
{
    QTest::addColumn<bool>("secret");
    QTest::newRow("secret: the folder's group") << true;
    QTest::newRow("other: the replaced file's group") << false;
}

void TestIniFile::groupKept()
{
    QFETCH(bool, secret);
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    toFile(path, "[S]\nK=1\n");
    if (::geteuid() != 0)
        QSKIP("giving the folder a group other than the test's own needs root");
    const gid_t shared = 4242;   // not the process's group
    // uid_t(-1) leaves the owner as it is; for a secret the folder gets the group, otherwise the
    // existing file does.
    QVERIFY(::chown(QFile::encodeName(secret ? dir.path() : path).constData(), uid_t(-1), shared) == 0);
    IniFile ini(path);
    ini.writeString("S", "K", "2");
    QVERIFY(ini.save(nullptr, secret));
    struct stat info{};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    // In both rows the saved file must carry the group that was set.
    QCOMPARE(info.st_gid, shared);
}

// Whatever the name in the folder is linked to keeps its contents: a symbolic link (also one to a file not there
// yet) is refused with a message naming it; a hard link is replaced by the new file, not written through.
void TestIniFile::linksAreNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("saved");
    QTest::newRow("symbolic link") << "symbolic" << false;
    QTest::newRow("symbolic link to nothing") << "dangling" << false;
    QTest::newRow("hard link") << "hard" << true;
}

void TestIniFile::linksAreNeverWrittenThrough()
{
    QFETCH(QString, kind);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere.txt");
    const QString path = dir.filePath("Tarnwick.ini");
    // In the dangling row no target is made, so the link points at a name that does not exist.
    if (kind != QLatin1String("dangling"))
        toFile(target, "not an ini file\n");
    if (kind == QLatin1String("hard"))
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    else
        QVERIFY(QFile::link(target, path));

    IniFile ini(path);
    ini.writeString("S", "K", "new");
    QString error;
    QCOMPARE(ini.save(&error), saved);
    QCOMPARE(fromFile(target), QByteArray(kind == QLatin1String("dangling") ? "" : "not an ini file\n"));
    // In the dangling row the save must not create the target through the link.
    QCOMPARE(QFile::exists(target), kind != QLatin1String("dangling"));
    if (saved) {
        // The name now holds an ordinary file with the new text, while the old file under the
        // target's name kept its bytes.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(IniFile(path).readString("S", "K"), QStringLiteral("new"));
    } else {
        QCOMPARE(error, QStringLiteral("%1 is a symbolic link. It is not written, so that no file elsewhere is "
                                       "changed through it.").arg(path));
    }
    // QDir::System is needed to list a symbolic link whose target is missing; in the dangling row
    // that link is the only entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
             kind == QLatin1String("dangling") ? 1 : 2);   // no temporary left
}

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
