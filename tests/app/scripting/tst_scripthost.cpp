// The script host on an SQLite gage database: its keys, the slots kept between runs, the gage record's fields,
// dates as day numbers, the print buffer, files and programs, reports and the scanned code, and the life cycle of
// the one engine (the default script at start, the calibration script, a run that is stopped or must be waited for).
#include "tests/app/scripting/HostFixture.h"
#include "tests/support/TestOutput.h"

#include "app/data/ScriptAfterCalibration.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/HostFunctions.h"
#include "app/scripting/ScriptHostHooks.h"
#include "app/scripting/ScriptRunWatch.h"
#include "app/scripting/ScriptStopForm.h"

#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace CalibrationScript;

// Every case shares one hostfixture::Host: init builds it afresh and cleanup tears it down, so no
// database state passes from one case to the next. The engine's slots and flags are process-wide,
// so init resets them by hand.
class TestScriptHost : public QObject
{
    Q_OBJECT
    hostfixture::Host host;

private slots:
    void init()
    {
        // Resets the process-wide state that lives outside the database. That is the recompile
        // flag, all number and string slots, and the Stop window delay, which
        // stopWindowEndsALongRun lowers to 0. Then one gage A-1 is made, due 1 March 2024 06:00,
        // frequency 12, on Shelf, with an extra REAL column Accuracy for the float case of
        // setnumfield.
        TarnwickTypes::recompile_default_script = false;
        ScriptGlobalNumbers.fill(0);
        ScriptGlobalStrings.fill(QString());
        StopWindowDelayMs = 400;
        QVERIFY(host.setUp("INSERT INTO gagemaster (gagesn, duedate, frequency, GageLocation) "
                           "VALUES ('A-1', '2024-03-01 06:00:00', 12, 'Shelf');"
                           "ALTER TABLE gagemaster ADD COLUMN Accuracy REAL;"));
    }
    void cleanup()
    {
        // The hooks are cleared so that a lambda holding a case's locals by reference does not
        // outlive that case. reportsAndScan's calls list is one such local.
        ScriptAfterCalibration::default_script.clear();
        script_hooks::print_report = {};
        script_hooks::preview_report = {};
        script_hooks::scanned_code = {};
        host.tearDown();
    }

    void keysInOrder();
    void hostFunctionsAbsentWithoutHost();
    void slotsAcrossRuns_data();
    void slotsAcrossRuns();
    void instrAndTruth_data();
    void instrAndTruth();
    void recordFields_data();
    void recordFields();
    void missingFieldEndsTheRun();
    void dates_data();
    void dates();
    void printBuffer();
    void saveprintEncodingAndFolder();
    void failedCompileStillCreatesPrintBuffer();
    void executefileOneArgumentNoShell();
    void reportsAndScan();
    void defaultScriptAtStart_data();
    void defaultScriptAtStart();
    void savingTheDefaultScript();
    void calibrationScriptOwnThenDefault();
    void busyEngineRefusesAndWaits();
    void stopWindowEndsALongRun();
    void windowNotClosedUnderARun();
    void documentedExamplesCompile();
};

void TestScriptHost::keysInOrder()
{
    // Each key is the script name, then "@", then one letter per argument: n for a number and $
    // for a string. A name ending in $ gives a string result. For example, "setglobal$@n$" takes a
    // number and a string.
    const QStringList expected{
        "getglobalnum@n", "setglobalnum@nn", "getglobal$@n", "setglobal$@n$", "instr@$$", "doevents@", "false@",
        "true@", "setfield@$$", "getfield$@$", "setdatefield@$n", "getdatefield@$", "setnumfield@$n", "getnumfield@$",
        "now@", "incdate@nnnn", "datestring$@n", "dosql@$", "select@$", "selectnext@", "setselect@$$", "getselect$@$",
        "refresh@", "executefile@$$", "clearprint@", "saveprint@$", "scan$@", "setpage@n", "locaterow@$$n",
        "printreport@$", "previewreport@$", "beep@"};
    QCOMPARE(host_function_keys(), expected);
    // The engine's own table must hold exactly these 32 keys at the same indices as
    // host_function_keys.
    QVERIFY(ScriptFunctions);
    QCOMPARE(ScriptFunctions->Count(), qsizetype(32));
    for (qsizetype i = 0; i < ScriptFunctions->Count(); ++i)
        QCOMPARE(ScriptFunctions->Key(i), expected.at(i));
}

// The engine alone (as the command-line runner has it) knows none of the host's names.
void TestScriptHost::hostFunctionsAbsentWithoutHost()
{
    TDBasic bare;
    // With ShowErrors off, the failing compile raises no message.
    bare.ShowErrors = false;
    // A bare engine knows none of the host's names and refuses getfield$ with -1. compile_script,
    // which uses the host's engine, accepts the same line with 0.
    QCOMPARE(bare.Compile({QStringLiteral("x$ = getfield$(\"gagesn\")")}, nullptr), -1);
    QCOMPARE(compile_script(QStringLiteral("x$ = getfield$(\"gagesn\")")), 0);
}

void TestScriptHost::slotsAcrossRuns_data()
{
    // String slots run from 1 to 10. The raw index must lie in that range before its fraction is
    // cut. So 2.7 reads slot 2, while 0.5 and 10.5 are refused and read as empty, even though 10.5
    // would cut to 10. setglobal$ answers the string it was given even for slot 11. Number slots
    // also cut fractions, so 4.9 reads slot 4, and 0, -3 and 11 read as 0.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("printed");
    QTest::newRow("string kept") << "setglobal$(3, \"abc\")" << "PRINT getglobal$(3)" << "abc";
    QTest::newRow("string fraction cut") << "setglobal$(2, \"two\")" << "PRINT getglobal$(2.7)" << "two";
    QTest::newRow("string 10 is a slot") << "setglobal$(10, \"ten\")" << "PRINT getglobal$(10)" << "ten";
    QTest::newRow("string 0") << "setglobal$(1, \"one\")" << "PRINT \"[\" + getglobal$(0) + \"]\"" << "[]";
    QTest::newRow("string 0.5") << "setglobal$(1, \"one\")" << "PRINT \"[\" + getglobal$(0.5) + \"]\"" << "[]";
    QTest::newRow("string 10.5") << "setglobal$(10, \"ten\")" << "PRINT \"[\" + getglobal$(10.5) + \"]\"" << "[]";
    QTest::newRow("string 11 ignored") << "PRINT setglobal$(11, \"x\")" << "PRINT \"[\" + getglobal$(11) + \"]\"" << "x|[]";
    QTest::newRow("number kept") << "setglobalnum(4, 2.5)" << "PRINT getglobalnum(4)" << "2.5";
    QTest::newRow("number fraction cut") << "setglobalnum(4, 7)" << "PRINT getglobalnum(4.9)" << "7";
    QTest::newRow("number 0 ignored") << "setglobalnum(0, 9)" << "PRINT getglobalnum(0)" << "0";
    QTest::newRow("number -3 ignored") << "setglobalnum(-3, 9)" << "PRINT getglobalnum(-3)" << "0";
    QTest::newRow("number 11 ignored") << "setglobalnum(11, 9)" << "PRINT getglobalnum(11)" << "0";
}

// Two compiles and two runs: nothing resets the slots.
void TestScriptHost::slotsAcrossRuns()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, printed);
    QVERIFY(host.run(first));
    QVERIFY(host.run(second));
    // The printed lines of both runs are joined with "|", so "x|[]" is the first run's line
    // followed by the second run's.
    QCOMPARE(host.printed().join(u'|'), printed);
}

void TestScriptHost::instrAndTruth_data()
{
    // instr answers a 1-based position of the first match and is case-sensitive. An empty part
    // answers 0 rather than 1. true() is -1 and false() is 0.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("printed");
    QTest::newRow("found") << "instr(\"calibrate\", \"lib\")" << "3";
    QTest::newRow("case counts") << "instr(\"calibrate\", \"LIB\")" << "0";
    QTest::newRow("first") << "instr(\"abab\", \"b\")" << "2";
    QTest::newRow("empty part") << "instr(\"abc\", \"\")" << "0";
    QTest::newRow("true") << "true()" << "-1";
    QTest::newRow("false") << "false()" << "0";
}

void TestScriptHost::instrAndTruth()
{
    QFETCH(QString, expression);
    QFETCH(QString, printed);
    QVERIFY(host.run(QStringLiteral("PRINT ") + expression));
    QCOMPARE(host.printed(), QStringList{printed});
}

void TestScriptHost::recordFields_data()
{
    // setfield and setnumfield answer -1 when the column exists. For a missing column they answer
    // 0 and leave the record as it was. Quotes and a backslash are stored as typed. setnumfield
    // cuts 2.9 to 2 on the integer column frequency but keeps 2.9 on the REAL column Accuracy.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("setfield") << "PRINT setfield(\"GageLocation\", \"Lab 'B' \\ 2\")" << "-1" << "GageLocation"
                              << QVariant("Lab 'B' \\ 2");
    QTest::newRow("setfield missing") << "PRINT setfield(\"nosuch\", \"x\")" << "0" << "GageLocation" << QVariant("Shelf");
    QTest::newRow("getfield$") << "PRINT getfield$(\"gagesn\")" << "A-1" << "gagesn" << QVariant("A-1");
    QTest::newRow("setnumfield integer cut") << "PRINT setnumfield(\"frequency\", 2.9)" << "-1" << "frequency"
                                             << QVariant(2);
    QTest::newRow("setnumfield float") << "PRINT setnumfield(\"Accuracy\", 2.9)" << "-1" << "Accuracy" << QVariant(2.9);
    QTest::newRow("setnumfield missing") << "PRINT setnumfield(\"nosuch\", 1)" << "0" << "frequency" << QVariant(12);
    QTest::newRow("getnumfield") << "PRINT getnumfield(\"frequency\")" << "12" << "frequency" << QVariant(12);
    QTest::newRow("getnumfield missing") << "PRINT getnumfield(\"nosuch\")" << "0" << "frequency" << QVariant(12);
    // Day numbers count from 30 Dec 1899, so 45292 is 1 Jan 2024 and the fraction .5 is noon.
    QTest::newRow("setdatefield") << "PRINT setdatefield(\"duedate\", 45292.5)" << "-1" << "duedate"
                                  << QVariant("2024-01-01 12:00:00");
    QTest::newRow("setdatefield missing") << "PRINT setdatefield(\"nosuch\", 45292)" << "0" << "duedate"
                                          << QVariant("2024-03-01 06:00:00");
    // Working back: 1 Jan 2024 is 45292. Adding 31 days of January and 29 of February gives 45352
    // for 1 March, and 06:00 adds .25.
    QTest::newRow("getdatefield") << "PRINT getdatefield(\"duedate\")" << "45352.25" << "duedate"
                                  << QVariant("2024-03-01 06:00:00");
}

// The current record of the gage list; what is stored is read back from the database itself.
void TestScriptHost::recordFields()
{
    QFETCH(QString, script);
    QFETCH(QString, printed);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QVERIFY(host.run(script));
    QCOMPARE(host.printed(), QStringList{printed});
    // The stored value is read through SQL from the database, not from the dataset the script
    // wrote into.
    const QVariant value = host.value(QStringLiteral("SELECT %1 FROM gagemaster WHERE gagesn = 'A-1'").arg(column));
    // Only Accuracy is compared as a number. The others are compared as text, so frequency's 2
    // matches "2".
    if (stored.typeId() == QMetaType::Double)
        QCOMPARE(value.toDouble(), stored.toDouble());
    else
        QCOMPARE(value.toString(), stored.toString());
    // After a write, the master table must not be left in edit mode.
    QVERIFY(!DataModule1->MasterTable.isEditing());
    // No row raises a message. A missing column only answers 0 here, unlike getfield$ in
    // missingFieldEndsTheRun.
    QVERIFY(host.questions.isEmpty());
}

void TestScriptHost::missingFieldEndsTheRun()
{
    // getfield$ on an unknown column stops the run. "a" stays printed and "b" is never reached,
    // and the one message names the column.
    QVERIFY(host.run(QStringLiteral("PRINT \"a\"\nPRINT getfield$(\"nosuch\")\nPRINT \"b\"")));
    QCOMPARE(host.printed(), QStringList{"a"});
    QCOMPARE(host.questions.size(), 1);
    QVERIFY(host.questions.at(0).body.contains(QStringLiteral("nosuch")));
}

void TestScriptHost::dates_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("printed");
    // day turns a calendar date into its day number, counting from 30 Dec 1899.
    const auto day = [](int y, int m, int d) { return QString::number(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); };
    QTest::newRow("day 0 is 30 Dec 1899") << "datestring$(0)"
                                          << QLocale().toString(QDate(1899, 12, 30), QLocale::ShortFormat);
    // datestring$ drops the time fraction and uses the locale's short date format.
    QTest::newRow("datestring$") << "datestring$(45292.75)"
                                 << QLocale().toString(QDate(2024, 1, 1), QLocale::ShortFormat);
    // incdate takes a date, then days, months and years. Adding a month to 31 Jan clamps to the
    // last day of February: the 28th in 2023 and the 29th in 2024.
    QTest::newRow("month from 31 Jan") << "incdate(" + day(2023, 1, 31) + ", 0, 1, 0)" << day(2023, 2, 28);
    QTest::newRow("month in a leap year") << "incdate(" + day(2024, 1, 31) + ", 0, 1, 0)" << day(2024, 2, 29);
    // Days are cut to whole numbers, so 10.9 adds 10. The .25 time is kept: 45292.25 + 10 =
    // 45302.25.
    QTest::newRow("days keep the time") << "incdate(45292.25, 10.9, 0, 0)" << "45302.25";
    // Days are added before months. 30 Jan + 1 day is 31 Jan, and then + 1 month clamps to 28 Feb.
    // Doing months first would give 28 Feb + 1 day = 1 Mar.
    QTest::newRow("days then months") << "incdate(" + day(2023, 1, 30) + ", 1, 1, 0)" << day(2023, 2, 28);
    // A year counts as 12 months, so 29 Feb 2024 clamps to 28 Feb 2025.
    QTest::newRow("years as 12 months") << "incdate(" + day(2024, 2, 29) + ", 0, 0, 1)" << day(2025, 2, 28);
    QTest::newRow("months back") << "incdate(" + day(2024, 3, 31) + ", 0, -1, 0)" << day(2024, 2, 29);
    // now() is expected to print today's whole day number with no time fraction.
    QTest::newRow("now is today") << "now()" << day(QDate::currentDate().year(), QDate::currentDate().month(),
                                                     QDate::currentDate().day());
}

void TestScriptHost::dates()
{
    QFETCH(QString, expression);
    QFETCH(QString, printed);
    QVERIFY(host.run(QStringLiteral("PRINT ") + expression));
    QCOMPARE(host.printed(), QStringList{printed});
}

// Runs add to the buffer; only clearprint (or CLS) empties it.
void TestScriptHost::printBuffer()
{
    QVERIFY(host.run(QStringLiteral("PRINT \"line\"")));
    // run_script alone runs the loaded program again without a compile and appends a second
    // "line".
    run_script();
    QCOMPARE(host.printed(), QStringList({"line", "line"}));
    QVERIFY(host.run(QStringLiteral("x = 1")));
    // A run that prints nothing leaves both lines, so neither the compile nor the run empties the
    // buffer.
    QCOMPARE(PrintBuffer->size(), 2);
    QVERIFY(host.run(QStringLiteral("clearprint()\nPRINT \"after\"")));
    QCOMPARE(host.printed(), QStringList{"after"});
}

// The same 8-bit text as savetext$ writes; a bare name lands in the user data folder; a failed write answers 0.
void TestScriptHost::saveprintEncodingAndFolder()
{
    const QString savetext = host.folder + QStringLiteral("savetext.txt");
    // CLS empties what earlier lines left in the buffer. chr$(233) must reach the file as a single
    // byte. savetext$ writes the same text with CR LF built by hand, for comparison. The last
    // saveprint targets a folder that does not exist.
    QVERIFY(host.run(QStringLiteral("CLS\nPRINT \"caf\" + chr$(233)\nPRINT \"x\"\nPRINT saveprint(\"printed.txt\")\n"
                                    "r$ = savetext$(\"%1\", \"caf\" + chr$(233) + chr$(13) + chr$(10) + \"x\" + chr$(13) + chr$(10))\n"
                                    "PRINT saveprint(\"%2/nofolder/x.txt\")")
                         .arg(savetext, host.folder)));
    // The first two lines are the printed text; the two after them are the saveprint answers: -1
    // for the written file and 0 for the failed one.
    QCOMPARE(host.printed().mid(2), QStringList({"-1", "0"}));
    QFile printed(host.folder + QStringLiteral("printed.txt")), saved(savetext);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    // Each buffer line ends in CR LF, and é is the one byte 0xE9.
    QCOMPARE(bytes, QByteArray("caf\xe9\r\nx\r\n"));
    QCOMPARE(bytes, saved.readAll());
}

void TestScriptHost::failedCompileStillCreatesPrintBuffer()
{
    // Freeing the engine also removes the print buffer.
    free_script_engine();
    QVERIFY(!PrintBuffer);
    // Even a compile that fails makes an empty buffer, so later reads of PrintBuffer find one.
    QVERIFY(compile_script(QStringLiteral("PRINT \"ok\"\nPRINT (")) < 0);
    QVERIFY(PrintBuffer);
    QVERIFY(PrintBuffer->isEmpty());
}

// The program gets the text as one argument: no shell reads its blanks, semicolons or substitutions.
void TestScriptHost::executefileOneArgumentNoShell()
{
    const QString program = host.folder + QStringLiteral("args.sh");
    const QString out = host.folder + QStringLiteral("args.out");
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script writes its argument count and first argument to a .part file and then moves it
    // into place. That way the polling below only ever sees a complete file.
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(out).toUtf8());
    file.close();
    // Without the owner's execute bit, the program could not be started.
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    // The argument holds blanks, a semicolon and a command substitution. If a shell read it, the
    // count would exceed 1 and the "pwned" files would appear.
    const QString argument = QStringLiteral("a b; touch %1pwned $(touch %1pwned2)").arg(host.folder);
    QVERIFY(host.run(QStringLiteral("PRINT executefile(\"%1\", \"%2\")\nPRINT executefile(\"%3missing\", \"x\")")
                         .arg(program, argument, host.folder)));
    // executefile answers -1 when the program starts and 0 for a program that does not exist.
    QCOMPARE(host.printed(), QStringList({"-1", "0"}));
    // The run does not wait for the program, so the output file is polled for.
    QTRY_VERIFY(QFile::exists(out));
    QFile result(out);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(result.readAll()), QStringLiteral("1\n%1\n").arg(argument));
    QVERIFY(!QFile::exists(host.folder + QStringLiteral("pwned")));
    QVERIFY(!QFile::exists(host.folder + QStringLiteral("pwned2")));
}

// Reports reach the report engine's hooks only for a file that exists; a bare name is in the user data folder.
void TestScriptHost::reportsAndScan()
{
    QStringList calls;
    // The hooks only record the path each one was handed.
    script_hooks::print_report = [&](const QString &path) { calls << QStringLiteral("print ") + path; };
    script_hooks::preview_report = [&](const QString &path) { calls << QStringLiteral("preview ") + path; };
    QFile report(host.folder + QStringLiteral("labels.fr3"));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.close();
    // The missing report file and the empty name reach no hook. "labels.fr3" alone resolves into
    // host.folder, while the full path is used as given.
    QVERIFY(host.run(QStringLiteral("printreport(\"missing.fr3\")\npreviewreport(\"missing.fr3\")\nprintreport(\"\")\n"
                                    "printreport(\"labels.fr3\")\npreviewreport(\"%1labels.fr3\")\n"
                                    "PRINT \"[\" + scan$() + \"]\"")
                         .arg(host.folder)));
    QCOMPARE(calls, QStringList({"print " + host.folder + "labels.fr3", "preview " + host.folder + "labels.fr3"}));
    // With no scan hook set, scan$ answers an empty string.
    QCOMPARE(host.printed(), QStringList{"[]"});
    script_hooks::scanned_code = [] { return QStringLiteral("SN-42"); };
    QVERIFY(host.run(QStringLiteral("CLS\nPRINT scan$()")));
    QCOMPARE(host.printed(), QStringList{"SN-42"});
}

void TestScriptHost::defaultScriptAtStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("recompile");
    QTest::newRow("compiles") << "PRINT \"default\"" << QStringList() << false;
    QTest::newRow("error on line 2")
        << "PRINT 1\nPRINT (" << QStringList({"ERROR Line 2: ", "Error in default calibration script: Line 2"}) << true;
    QTest::newRow("empty") << "" << QStringList() << false;
}

// After the login: calscript.bas compiled; an error is reported with its line and the script marked for recompiling.
void TestScriptHost::defaultScriptAtStart()
{
    QFETCH(QString, text);
    QFETCH(QStringList, messages);
    QFETCH(bool, recompile);
    // The engine is freed first, so compile_default_script starts as at login, with none.
    free_script_engine();
    QFile file(host.folder + QStringLiteral("calscript.bas"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toLatin1());
    file.close();
    compile_default_script();
    // The engine exists afterwards even when the text failed to compile.
    QVERIFY(ScriptEngine);
    // The text read from calscript.bas is kept in default_script even when it does not compile.
    QCOMPARE(ScriptAfterCalibration::default_script, text);
    QCOMPARE(host.questions.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(host.texts().at(i).startsWith(messages.at(i)), qPrintable(host.texts().at(i)));
    QCOMPARE(TarnwickTypes::recompile_default_script, recompile);
}

// The settings page's save: the file is written (UTF-8, read back the same at the next start) and compiled.
void TestScriptHost::savingTheDefaultScript()
{
    const QString good = QStringLiteral("PRINT \"Prüfung\"");
    // A successful save answers 0, clears the flag, and leaves the script compiled, so run_script
    // runs it straight away.
    QCOMPARE(save_default_script(good), 0);
    QVERIFY(!TarnwickTypes::recompile_default_script);
    run_script();
    QCOMPARE(host.printed(), QStringList{QStringLiteral("Prüfung")});
    // Clearing the held text and the engine means the next compile_default_script must read the
    // file again. So the ü has to survive the write and the read.
    ScriptAfterCalibration::default_script.clear();
    free_script_engine();
    compile_default_script();
    QCOMPARE(ScriptAfterCalibration::default_script, good);

    // A script that does not compile answers -2. Its text is still held and the flag is set, and a
    // single message gives the engine's error.
    QCOMPARE(save_default_script(QStringLiteral("x = 1\nPRINT (")), -2);
    QVERIFY(TarnwickTypes::recompile_default_script);
    QCOMPARE(ScriptAfterCalibration::default_script, QStringLiteral("x = 1\nPRINT ("));
    QCOMPARE(host.texts(), QStringList{"ERROR Line 2: Value expected"});
}

// After a calibration, through the host's hooks: a gage's own script replaces the default one in the engine; the
// next gage without a script runs the default script compiled again; a default script that does not compile is
// not run and stays marked, so a later calibration tries it again.
void TestScriptHost::calibrationScriptOwnThenDefault()
{
    // From here on, run_after_calibration works through the hooks this call installs.
    install_calibration_script();
    using ScriptAfterCalibration::run_after_calibration;
    // The default script is compiled into the engine before any calibration.
    ScriptAfterCalibration::default_script = QStringLiteral("PRINT \"default \" + getfield$(\"gagesn\")");
    QCOMPARE(compile_script(ScriptAfterCalibration::default_script), 0);
    // A gage's own script replaces the default in the engine. So the default is not run, nothing
    // is printed, and the flag is set to compile the default again.
    run_after_calibration(QStringLiteral("setfield(\"GageLocation\", \"Lab \" + getfield$(\"gagesn\"))"), QString());
    QCOMPARE(host.value("SELECT GageLocation FROM gagemaster").toString(), QStringLiteral("Lab A-1"));
    QVERIFY(TarnwickTypes::recompile_default_script);
    QVERIFY(PrintBuffer->isEmpty());

    // With no script of its own, the default is compiled again and run, and the flag is cleared.
    run_after_calibration(QString(), QString());
    QCOMPARE(host.printed(), QStringList{"default A-1"});
    QVERIFY(!TarnwickTypes::recompile_default_script);
    run_after_calibration(QString(), QString());   // loaded already: run again without a compile
    QCOMPARE(host.printed(), QStringList({"default A-1", "default A-1"}));

    run_after_calibration(QString(), QStringLiteral("PRINT \"own\""));
    // This default cannot compile. The calibration after it must report the error, keep the flag
    // set, and not run anything else in its place.
    ScriptAfterCalibration::default_script = QStringLiteral("PRINT (");
    run_after_calibration(QString(), QString());
    QCOMPARE(host.printed().last(), QStringLiteral("own"));   // the gage's program is not run in its place
    QVERIFY(TarnwickTypes::recompile_default_script);
    QCOMPARE(host.questions.size(), 1);
    QVERIFY(host.questions.at(0).body.startsWith(QStringLiteral("ERROR Line 1")));
    // Because the flag stayed set, the mended default is compiled and run at the next calibration,
    // and the flag is cleared.
    ScriptAfterCalibration::default_script = QStringLiteral("PRINT \"mended\"");
    run_after_calibration(QString(), QString());
    QCOMPARE(host.printed().last(), QStringLiteral("mended"));
    QVERIFY(!TarnwickTypes::recompile_default_script);
}

// Under a running script (reached through doevents) a compile and a second run are refused, and freeing the engine
// waits for the run's end.
void TestScriptHost::busyEngineRefusesAndWaits()
{
    int compileResult = 0;
    // A zero-delay timer fires inside the doevents() of the running script, so this lambda works
    // on the busy engine.
    QTimer::singleShot(0, [&] {
        compileResult = compile_script(QStringLiteral("PRINT \"other\""));
        run_script();
        free_script_engine();
        // The free is put off until the run ends, so the engine still exists here.
        QVERIFY(ScriptEngine);
    });
    QVERIFY(host.run(QStringLiteral("PRINT \"before\"\ndoevents()\nsetglobalnum(1, 5)\nPRINT \"after\"")));
    QCOMPARE(compileResult, -1);
    // The run went on after doevents and filled slot 1.
    QCOMPARE(ScriptGlobalNumbers[1], 5.0);
    // Once the run ended, the deferred free removed the engine and its print buffer.
    QVERIFY(!ScriptEngine);
    QVERIFY(!PrintBuffer);
    // One message for the refused compile and one for the refused run.
    QCOMPARE(host.texts(), QStringList({"Script A script is running", "Script A script is running"}));
}

// A run that never ends shows the Stop window; Stop ends it and what it wrote stays.
void TestScriptHost::stopWindowEndsALongRun()
{
    // A delay of 0 makes the Stop window appear at once.
    StopWindowDelayMs = 0;
    bool grabbed = false;
    QTimer clicker;
    // Polled every 20 ms. Once the form is visible, it is grabbed once into the test output and
    // then Stop is clicked.
    connect(&clicker, &QTimer::timeout, this, [&] {
        TScriptStopForm *form = ScriptRunWatch::stopForm();
        if (!form || !form->isVisible())
            return;
        if (!grabbed)
            grabbed = form->grab().save(testoutput::path(QStringLiteral("scripthost-stop-window.png")));
        form->StopButton->click();
    });
    clicker.start(20);
    // x starts at 0 and only grows, so the loop never ends by itself.
    QVERIFY(host.run(QStringLiteral("PRINT \"written\"\nsetfield(\"GageLocation\", \"kept\")\nWHILE x >= 0\nx = x + 1\nENDWHILE")));
    QVERIFY(grabbed);
    QVERIFY(!script_running());
    // The Stop window is gone once the run has ended.
    QVERIFY(!ScriptRunWatch::stopForm());
    // What the script printed and wrote before Stop is kept.
    QCOMPARE(host.printed(), QStringList{"written"});
    QCOMPARE(host.value("SELECT GageLocation FROM gagemaster").toString(), QStringLiteral("kept"));
}

void TestScriptHost::windowNotClosedUnderARun()
{
    QMainWindow window;
    window.show();
    bool closed = true;
    // Fires inside doevents(). A close asked for during a run is refused, so close() answers
    // false.
    QTimer::singleShot(0, [&] { closed = window.close(); });
    QVERIFY(host.run(QStringLiteral("doevents()\nPRINT \"done\"")));
    QVERIFY(!closed);
    QVERIFY(window.isVisible());
    QCOMPARE(host.printed(), QStringList{"done"});
    // After the run, the same window closes.
    QVERIFY(window.close());
}

// Every example block of the script writers' page compiles with the host's functions.
void TestScriptHost::documentedExamplesCompile()
{
    QFile page(QStringLiteral(TARNWICK_SOURCE_DIR "/docs/scripting.md"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    // The lazy match, with dot matching line breaks, captures each fenced basic block separately,
    // up to its own closing fence.
    static const QRegularExpression block(QStringLiteral("```basic\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    int blocks = 0;
    for (const QRegularExpressionMatch &match : block.globalMatch(text)) {
        ++blocks;
        QVERIFY2(compile_script(match.captured(1)) == 0, qPrintable(match.captured(1)));
    }
    // At least ten blocks must be found, so a changed fence marker cannot pass with nothing
    // checked.
    QVERIFY(blocks >= 10);
    // None of the compiles raised a message.
    QVERIFY(host.questions.isEmpty());
}

QTEST_MAIN(TestScriptHost)
#include "tst_scripthost.moc"
