// The loader and the machine, driven through the facade with assembler texts.

#include "EngineTestSupport.h"

#include "script/dbasic1.h"
#include "script/dbasic2.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Splits on '\n' only and keeps empty parts, so an empty text gives one empty line rather than
// none; the "empty line" row of loadMessages relies on this to load exactly one line.
QStringList Lines(const QString &text)
{
    return text.split(u'\n');
}

// A program that prints one item: the value the lines leave on the stack.
QStringList PrintOne(const QString &code)
{
    // The trailing "PUSHC 1" is the item count PRINT reads, so the code before it must leave
    // exactly the one value to show on top.
    return Lines(code + QStringLiteral("\nPUSHC 1\nPRINT"));
}

// Routines called through CALLEX here are plain functions without parameters, so the engine that
// Reenter works on is handed over through this pointer; reentryRefused sets it before the run and
// clears it afterwards.
TDBasic *reentered = nullptr;
// Holds what CompilePchar answered inside the running script, for reentryRefused to check after
// the outer run is over.
int reenterResult = 0;

// Lets an exception escape from a routine, so that routineException can check how the machine
// turns it into a message and ends the run.
double Throwing()
{
    throw std::runtime_error("boom");
}

// Runs while the engine is already executing; both the nested compile and the nested Execute are
// expected to be refused, each with its own message.
double Reenter()
{
    reenterResult = reentered->CompilePchar(QStringLiteral("END\r\n"), nullptr);
    reentered->Execute(nullptr);
    return 0;
}

}  // namespace

// Each test builds a TTestUi first, then runs assembler text through RunAsm or the engine's own
// calls and compares printed lines, shown messages and memory cells.
class TestEngineMachine : public QObject
{
    Q_OBJECT

private slots:
    // Printed numbers follow the default locale, so every test starts from the C locale with "."
    // as its decimal separator.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Undoes the German locale set by printCommaLocale, even when a comparison in it fails and the
    // test returns early.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void print_data();
    void print();
    void printCommaLocale();
    void printErrors_data();
    void printErrors();
    void arithmetic_data();
    void arithmetic();
    void strings_data();
    void strings();
    void operands_data();
    void operands();
    void globalsSurviveRuns();
    void functionFrames_data();
    void functionFrames();
    void gosub();
    void loops();
    void emptyAndUnended();
    void clsAndNilOutput();
    void thisObject();
    void stopFromProgress();
    void stopBetweenJoinAndStore();
    void progressNeedsSender();
    void stopBeforeExecute();
    void input_data();
    void input();
    void loadMessages_data();
    void loadMessages();
    void loadStopsAfterTenMessages_data();
    void loadStopsAfterTenMessages();
    void modRemainder_data();
    void modRemainder();
    void stackOverflow();
    void wrongType();
    void badIndexes_data();
    void badIndexes();
    void messageLimit();
    void errInstruction();
    void routineException();
    void reentryRefused();
    void compileStandIn();
    void fusedAsPlain_data();
    void fusedAsPlain();
};

// Each row's code ends with the item count; print() appends PRINT, and the whole run must yield
// exactly one line and no message.
void TestEngineMachine::print_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("line");
    // Numbers are shown with one blank before and one after, so 100 becomes " 100 ".
    QTest::newRow("number with blanks") << "PUSHC 100\nPUSHC 1" << " 100 ";
    QTest::newRow("negative") << "PUSHC -2.5\nPUSHC 1" << " -2.5 ";
    QTest::newRow("zero") << "PUSHC 0\nPUSHC 1" << " 0 ";
    QTest::newRow("string as is") << "PUSHC$ \"ab\"\nPUSHC 1" << "ab";
    // The comma pads the item before it up to the next 14-character zone; here "ab" gets 12
    // blanks, and the empty item after it adds nothing.
    QTest::newRow("two letters, comma, empty") << "PUSHC$ \"ab\"\nPUSHC$ \",\"\nPUSHC$ \"\"\nPUSHC 3"
                                               << "ab            ";
    QTest::newRow("5 characters pad 9") << "PUSHC$ \"abcde\"\nPUSHC$ \",\"\nPUSHC$ \"x\"\nPUSHC 3"
                                        << "abcde         x";
    QTest::newRow("14 characters pad none") << "PUSHC$ \"abcdefghijklmn\"\nPUSHC$ \",\"\nPUSHC$ \"x\"\nPUSHC 3"
                                            << "abcdefghijklmnx";
    // A 15-character item has passed the first zone, so it is padded to the end of the second one
    // at 28 characters: 28 - 15 = 13 blanks.
    QTest::newRow("15 characters pad 13") << "PUSHC$ \"abcdefghijklmno\"\nPUSHC$ \",\"\nPUSHC$ \"x\"\nPUSHC 3"
                                          << "abcdefghijklmno             x";
    // An empty item is at column 0, so the comma pads it out to a whole zone of 14 blanks.
    QTest::newRow("empty item pads 14") << "PUSHC$ \"\"\nPUSHC$ \",\"\nPUSHC$ \"x\"\nPUSHC 3"
                                        << "              x";
    // The number " 5 " is 3 characters long, so the comma adds 11 blanks, and " 6 " keeps its own
    // blanks.
    QTest::newRow("number item zone") << "PUSHC 5\nPUSHC$ \",\"\nPUSHC 6\nPUSHC 3" << " 5             6 ";
    // Semicolons join items with nothing between them; the count 4 covers both items and both
    // separators.
    QTest::newRow("semicolon joins") << "PUSHC$ \"a\"\nPUSHC$ \";\"\nPUSHC$ \"b\"\nPUSHC$ \";\"\nPUSHC 4" << "ab";
    QTest::newRow("count 0 empty line") << "PUSHC 0" << "";
    // Numbers are shown with 13 significant digits; 2/3 in the next row rounds its last digit up
    // to 7.
    QTest::newRow("13 significant digits") << "PUSHC 1\nPUSHC 3\nDIV\nPUSHC 1" << " 0.3333333333333 ";
    QTest::newRow("rounded to 13 digits") << "PUSHC 2\nPUSHC 3\nDIV\nPUSHC 1" << " 0.6666666666667 ";
    QTest::newRow("13 digits before the point") << "PUSHC 1234567890123\nPUSHC 1" << " 1234567890123 ";
    // 13 digits before the point still print in full, while 14 switch to the E form, which keeps
    // 13 significant digits.
    QTest::newRow("14 digits scientific") << "PUSHC 12345678901234\nPUSHC 1" << " 1.234567890123E13 ";
    QTest::newRow("1E20") << "PUSHC 1E20\nPUSHC 1" << " 1E20 ";
    QTest::newRow("1.5E20") << "PUSHC 1.5E20\nPUSHC 1" << " 1.5E20 ";
    // 0.00001 still prints in fixed form and anything smaller uses the E form, as the two rows
    // after it show.
    QTest::newRow("1E-6") << "PUSHC 0.000001\nPUSHC 1" << " 1E-6 ";
    QTest::newRow("0.00001 fixed") << "PUSHC 0.00001\nPUSHC 1" << " 0.00001 ";
    QTest::newRow("below threshold") << "PUSHC 0.0000099\nPUSHC 1" << " 9.9E-6 ";
    QTest::newRow("1.5E-7") << "PUSHC 1.5E-7\nPUSHC 1" << " 1.5E-7 ";
    QTest::newRow("-1E-6") << "PUSHC -0.000001\nPUSHC 1" << " -1E-6 ";
    // A pointer item shows the number part its stack cell last held.
    QTest::newRow("pointer cell prints number part") << "PUSHC 7\nPOPSTORE 3\nPUSH# 3\nPUSHC 1" << " 7 ";
}

void TestEngineMachine::print()
{
    QFETCH(QString, code);
    QFETCH(QString, line);
    // TTestUi collects the messages, prompts and captions the engine shows during the run; the
    // tests read them back from its lists.
    TTestUi ui;
    // PRINT adds one entry per call to the returned list, so a single PRINT must give exactly one
    // line.
    QCOMPARE(RunAsm(Lines(code + QStringLiteral("\nPRINT"))), QStringList{line});
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::printCommaLocale()
{
    TTestUi ui;
    // German uses a decimal comma, which shows that output follows the default locale while the
    // PUSHC operand parser does not.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Constants are read with "." whatever the locale; shown numbers use the locale's separator.
    QCOMPARE(RunAsm(PrintOne(QStringLiteral("PUSHC 2.5"))), QStringList{QStringLiteral(" 2,5 ")});
    QCOMPARE(RunAsm(PrintOne(QStringLiteral("PUSHC 1.5E-7"))), QStringList{QStringLiteral(" 1,5E-7 ")});
}

void TestEngineMachine::printErrors_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("output");
    // "x" is neither "," nor ";", so the first PRINT shows the message and prints nothing; the run
    // goes on and the count-0 PRINT adds the empty line.
    QTest::newRow("bad separator") << "PUSHC$ \"a\"\nPUSHC$ \"x\"\nPUSHC$ \"b\"\nPUSHC 3\nPRINT\nPUSHC 0\nPRINT"
                                   << "Script Print syntax" << QStringList{""};
    // The count 5 is more than the two cells below it, so PRINT fails and the 9 stays on the stack
    // for the next PRINT.
    QTest::newRow("count beyond stack") << "PUSHC 9\nPUSHC 5\nPRINT\nPUSHC 1\nPRINT" << "Script Print Stack overflow"
                                        << QStringList{" 9 "};
    // A negative count is treated like a count that exceeds the stack; the run still goes on to
    // print the empty line.
    QTest::newRow("negative count") << "PUSHC -1\nPRINT\nPUSHC 0\nPRINT" << "Script Print Stack overflow"
                                    << QStringList{""};
}

void TestEngineMachine::printErrors()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QStringList, output);
    TTestUi ui;
    // Unlike badIndexes, these print errors do not end the run, so later PRINTs still add to the
    // output.
    QCOMPARE(RunAsm(Lines(code)), output);
    QCOMPARE(ui.messages, QStringList{message});
}

void TestEngineMachine::arithmetic_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("ADD") << "PUSHC 2\nPUSHC 3\nADD" << " 5 ";
    QTest::newRow("SUB") << "PUSHC 2\nPUSHC 3\nSUB" << " -1 ";
    QTest::newRow("MUL") << "PUSHC 2.5\nPUSHC 4\nMUL" << " 10 ";
    QTest::newRow("DIV") << "PUSHC 7\nPUSHC 2\nDIV" << " 3.5 ";
    // MOD keeps the fraction: 7.5 - 3·2 = 1.5. The next two rows show that the result takes the
    // sign of the left operand and ignores the sign of the right one.
    QTest::newRow("MOD fraction") << "PUSHC 7.5\nPUSHC 2\nMOD" << " 1.5 ";
    QTest::newRow("MOD sign of a") << "PUSHC -7\nPUSHC 2\nMOD" << " -1 ";
    QTest::newRow("MOD negative b") << "PUSHC 7\nPUSHC -2\nMOD" << " 1 ";
    QTest::newRow("POW") << "PUSHC 2\nPUSHC 10\nPOW" << " 1024 ";
    QTest::newRow("MIN") << "PUSHC 4\nPUSHC 3\nMIN" << " 3 ";
    QTest::newRow("MIN keeps a") << "PUSHC 3\nPUSHC 4\nMIN" << " 3 ";
    QTest::newRow("MAX") << "PUSHC 4\nPUSHC 3\nMAX" << " 4 ";
    QTest::newRow("MAX takes b") << "PUSHC 3\nPUSHC 4\nMAX" << " 4 ";
    // OR and AND work on numbers rather than bits: OR sums and AND multiplies, so 1 OR 1 gives 2
    // instead of being clamped to 1.
    QTest::newRow("OR adds") << "PUSHC 1\nPUSHC 1\nOR" << " 2 ";
    QTest::newRow("AND multiplies") << "PUSHC 1\nPUSHC 0\nAND" << " 0 ";
    QTest::newRow("INV") << "PUSHC 3\nINV" << " -3 ";
    QTest::newRow("NOT 0") << "PUSHC 0\nNOT" << " 1 ";
    QTest::newRow("NOT 5") << "PUSHC 5\nNOT" << " 0 ";
    QTest::newRow("EQ true") << "PUSHC 2\nPUSHC 2\nEQ" << " 1 ";
    QTest::newRow("EQ false") << "PUSHC 2\nPUSHC 3\nEQ" << " 0 ";
    QTest::newRow("NE") << "PUSHC 2\nPUSHC 3\nNE" << " 1 ";
    QTest::newRow("GT") << "PUSHC 3\nPUSHC 2\nGT" << " 1 ";
    QTest::newRow("GT equal") << "PUSHC 2\nPUSHC 2\nGT" << " 0 ";
    QTest::newRow("GE equal") << "PUSHC 2\nPUSHC 2\nGE" << " 1 ";
    QTest::newRow("LT") << "PUSHC 2\nPUSHC 3\nLT" << " 1 ";
    QTest::newRow("LE") << "PUSHC 3\nPUSHC 2\nLE" << " 0 ";
    // String comparisons order by code point, so lowercase "a" sorts after uppercase "B".
    QTest::newRow("GT$ ordinal") << "PUSHC$ \"a\"\nPUSHC$ \"B\"\nGT$" << " 1 ";
    QTest::newRow("LT$ ordinal") << "PUSHC$ \"a\"\nPUSHC$ \"B\"\nLT$" << " 0 ";
    QTest::newRow("EQ$ case-sensitive") << "PUSHC$ \"a\"\nPUSHC$ \"A\"\nEQ$" << " 0 ";
    QTest::newRow("EQ$") << "PUSHC$ \"ab\"\nPUSHC$ \"ab\"\nEQ$" << " 1 ";
    QTest::newRow("NE$") << "PUSHC$ \"ab\"\nPUSHC$ \"ab\"\nNE$" << " 0 ";
    QTest::newRow("GE$") << "PUSHC$ \"b\"\nPUSHC$ \"ab\"\nGE$" << " 1 ";
    QTest::newRow("LE$") << "PUSHC$ \"ab\"\nPUSHC$ \"abc\"\nLE$" << " 1 ";
    // Dividing by zero is not an error: the IEEE infinity prints as INF and no message is shown.
    QTest::newRow("division by zero") << "PUSHC 1\nPUSHC 0\nDIV" << " INF ";
    // The expected 14 fits the counter in global 0 stepped from 5 by 2 to 7 and then added to its
    // own value read back by PUSH 0.
    QTest::newRow("FORCYCLE") << "PUSHC 5\nPOPSTORE 0\nPUSHC 2\nFORCYCLE 0\nPUSH 0\nADD" << " 14 ";
}

void TestEngineMachine::arithmetic()
{
    QFETCH(QString, code);
    QFETCH(QString, line);
    TTestUi ui;
    QCOMPARE(RunAsm(PrintOne(code)), QStringList{line});
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::strings_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("ADD$") << "PUSHC$ \"ab\"\nPUSHC$ \"cd\"\nADD$" << "abcd";
    QTest::newRow("ADDCRLF$") << "PUSHC$ \"ab\"\nPUSHC$ \"cd\"\nADDCRLF$" << "ab\r\ncd";
    // SUB$ drops the given number of characters from the end: "hello" less 2 is "hel".
    QTest::newRow("SUB$") << "PUSHC$ \"hello\"\nPUSHC 2\nSUB$" << "hel";
    // The count is rounded half to even, so 2.5 becomes 2 and the result matches the previous row.
    QTest::newRow("SUB$ rounds half even") << "PUSHC$ \"hello\"\nPUSHC 2.5\nSUB$" << "hel";
    // A count past the length leaves an empty string, and a negative count, in the next row,
    // leaves the text unchanged.
    QTest::newRow("SUB$ beyond length") << "PUSHC$ \"hello\"\nPUSHC 10\nSUB$" << "";
    QTest::newRow("SUB$ negative") << "PUSHC$ \"hello\"\nPUSHC -1\nSUB$" << "hello";
    QTest::newRow("constant with semicolon") << "PUSHC$ \"a;b,c\"" << "a;b,c";
    QTest::newRow("empty constant") << "PUSHC$ \"\"" << "";
    QTest::newRow("global string") << "PUSHC$ \"kept\"\nPOPSTORE$ 500\nPUSH$ 500" << "kept";
    // A join stored straight back into a variable: the variable it came from, or (frame-relative numbers at the
    // top level) the very cells of the join.
    QTest::newRow("join back into its variable")
        << "PUSHC$ \"ab\"\nPOPSTORE$ 0\nPUSH$ 0\nPUSHC$ \"cd\"\nADD$\nPOPSTORE$ 0\nPUSH$ 0" << "abcd";
    // -99 names a frame-relative cell; at the top level it is the cell the join's result sits in,
    // so the store writes a string onto itself.
    QTest::newRow("join into its own cell") << "PUSHC$ \"ab\"\nPUSHC$ \"cd\"\nADD$\nPOPSTORE$ -99\nPUSH$ -99"
                                            << "abcd";
    QTest::newRow("line join into its own cell")
        << "PUSHC$ \"ab\"\nPUSHC$ \"cd\"\nADDCRLF$\nPOPSTORE$ -99\nPUSH$ -99" << "ab\r\ncd";
    // Both sides come from global 0 and the result is stored into the cell of the right side, so
    // that cell is read and overwritten by the same join.
    QTest::newRow("join into the cell of its right side")
        << "PUSHC$ \"ab\"\nPOPSTORE$ 0\nPUSH$ 0\nPUSH$ 0\nADD$\nPOPSTORE$ -98\nPUSH$ -98" << "abab";
}

void TestEngineMachine::strings()
{
    QFETCH(QString, code);
    QFETCH(QString, line);
    TTestUi ui;
    QCOMPARE(RunAsm(PrintOne(code)), QStringList{line});
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::operands_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("line");
    // These rows test how PUSHC reads its operand; operands() checks only the printed line, not
    // the messages.
    QTest::newRow("float without leading zero") << "PUSHC .5" << " 0.5 ";
    QTest::newRow("negative whole") << "PUSHC -3" << " -3 ";
    QTest::newRow("beyond 32 bits") << "PUSHC 3000000000" << " 3000000000 ";
    QTest::newRow("exponent") << "PUSHC 1E5" << " 100000 ";
    // The mnemonic is matched regardless of case, and a trailing '#' after the number is accepted.
    QTest::newRow("lower case and #") << "pushc 12#" << " 12 ";
    // An operand that cannot be read as a number is taken as 0 without ending the load.
    QTest::newRow("not a number gives 0") << "PUSHC abc" << " 0 ";
    QTest::newRow("trailing blanks") << "PUSHC 4   " << " 4 ";
    // Operands are parsed with more than the 13 displayed digits: 1.00000000000001 compares
    // greater than 1 even though it would print as 1.
    QTest::newRow("15 digits survive") << "PUSHC 1.00000000000001\nPUSHC 1\nGT" << " 1 ";
    // 123.456789012345 keeps its precision in the cell but prints cut to 13 significant digits.
    QTest::newRow("shown with 13") << "PUSHC 0.123456789012345\nPUSHC 1000\nMUL" << " 123.4567890123 ";
}

void TestEngineMachine::operands()
{
    QFETCH(QString, code);
    QFETCH(QString, line);
    TTestUi ui;
    QCOMPARE(RunAsm(PrintOne(code)), QStringList{line});
}

void TestEngineMachine::globalsSurviveRuns()
{
    TTestUi ui;
    // Prints the global string and number, then changes both.
    const QStringList program = Lines(QStringLiteral(
        "PUSH$ 0\nPUSHC$ \",\"\nPUSH 1\nPUSHC 3\nPRINT\n"
        "PUSH$ 0\nPUSHC$ \"x\"\nADD$\nPOPSTORE$ 0\nPUSHC 5\nPOPSTORE 1\nEND"));
    // One engine serves both programs, so string globals set by the first program are still there
    // for the second.
    TDBasic engine;
    const QStringList output = RunAsm(engine, program, 3);
    // Each run prints the string in a 14-character zone and then the number 1 as " 0 ": the string
    // grows by one "x" per run, while the 5 stored last time is gone.
    QCOMPARE(output, (QStringList{QStringLiteral("               0 "), QStringLiteral("x              0 "),
                                  QStringLiteral("xx             0 ")}));
    // A new program still finds the strings; numbers start at 0 in every run.
    QCOMPARE(RunAsm(engine, Lines(QStringLiteral("PUSH$ 0\nPUSHC$ \";\"\nPUSH 1\nPUSHC 3\nPRINT"))),
             QStringList{QStringLiteral("xxx 0 ")});
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::functionFrames_data()
{
    QTest::addColumn<QString>("code");
    // Jump and call targets are instruction indices from 0: in the first row JUMP 6 lands on
    // ENDFUNC, which runs as nothing, and CALL 1 enters INITFUNC after the argument and its count
    // 1 have been pushed.
    QTest::addColumn<QStringList>("output");
    // The doubling function called with 21.
    QTest::newRow("one argument") << "JUMP 6\nINITFUNC 0\nPUSH -103\nPUSHC 2\nMUL\nRETFUNC\nENDFUNC\n"
                                     "PUSHC 21\nPUSHC 1\nCALL 1\nPOPSTORE 0\nPUSH 0\nPUSHC 1\nPRINT\nEND"
                                  << QStringList{" 42 "};
    // f(a, b) = a - b through one local c (frame names: c, three placeholders, b, a); the value below the call
    // stays, the result replaces the first argument.
    QTest::newRow("two arguments, one local")
        << "JUMP 10\nINITFUNC 1\nPUSH -104\nPUSH -103\nSUB\nPOPSTORE -99\nPUSH -99\nRETFUNC\nENDFUNC\nEND\n"
           "PUSHC 100\nPUSHC 7\nPUSHC 2\nPUSHC 2\nCALL 1\nPOPSTORE 0\nPUSHC$ \",\"\nPUSH 0\nPUSHC 3\nPRINT\nEND"
        << QStringList{" 100           5 "};
    // JUMP 4 skips the body at indices 1 to 3; the count 0 comes before CALL 1, and RETFUNC leaves
    // the 8 where the call was made.
    QTest::newRow("no arguments") << "JUMP 4\nINITFUNC 0\nPUSHC 8\nRETFUNC\nPUSHC 0\nCALL 1\nPUSHC 1\nPRINT"
                                  << QStringList{" 8 "};
}

void TestEngineMachine::functionFrames()
{
    QFETCH(QString, code);
    QFETCH(QStringList, output);
    TTestUi ui;
    QCOMPARE(RunAsm(Lines(code)), output);
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::gosub()
{
    // CALL 3 enters index 3, the label line "100", which loads and runs as nothing; RETURN resumes
    // after each CALL, and the END at index 2 keeps the flow from falling into the subroutine.
    TTestUi ui;
    // GOSUB to label 100, which prints and returns; then END.
    QCOMPARE(RunAsm(Lines(QStringLiteral("CALL 3\nCALL 3\nEND\n100\nPUSHC$ \"sub\"\nPUSHC 1\nPRINT\nRETURN"))),
             (QStringList{QStringLiteral("sub"), QStringLiteral("sub")}));
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::loops()
{
    TTestUi ui;
    // i = 1; while i <= 3: print i; i = i + 1
    const QString code = QStringLiteral(
        "PUSHC 1\nPOPSTORE 0\nPUSH 0\nPUSHC 3\nLE\nPOPNJUMP 14\nPUSH 0\nPUSHC 1\nPRINT\n"
        "PUSH 0\nPUSHC 1\nADD\nPOPSTORE 0\nJUMP 2\nEND");
    // POPNJUMP 14 pops the LE result and jumps to END at index 14 once it is 0; JUMP 2 goes back
    // to the test, so the values 1 to 3 print before 4 fails.
    QCOMPARE(RunAsm(Lines(code)), (QStringList{" 1 ", " 2 ", " 3 "}));
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::emptyAndUnended()
{
    TTestUi ui;
    QCOMPARE(RunAsm(QStringList()), QStringList());
    QCOMPARE(RunAsm(Lines(QStringLiteral("PUSHC 1\nPUSHC 1\nPRINT"))), QStringList{" 1 "});
    // Execute runs even when no program was loaded, and shows neither output nor messages.
    TDBasic fresh;   // nothing loaded: one END
    QStringList output;
    fresh.Execute(&output);
    QCOMPARE(output, QStringList());
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::clsAndNilOutput()
{
    TTestUi ui;
    // CLS drops the empty line printed before it, so only the line printed after CLS remains.
    QCOMPARE(RunAsm(Lines(QStringLiteral("PUSHC 0\nPRINT\nCLS\nPUSHC$ \"after\"\nPUSHC 1\nPRINT"))),
             QStringList{QStringLiteral("after")});
    TDBasic engine;
    engine.LoadAssembler(Lines(QStringLiteral("PUSHC 0\nPRINT\nCLS\nPUSHC 5\nPOPSTORE 0\nPUSHC$ \"s\"\nPOPSTORE$ 0")));
    // A null output list discards what PRINT writes, but the stores still reach memory, as the
    // check on datamem[0] shows.
    engine.Execute(nullptr);
    QCOMPARE(engine.bm->exec->datamem[0].s, QStringLiteral("s"));
    // Execute appends to the list it is given without clearing it first, so the earlier "old"
    // entry comes before the new line.
    QStringList kept{QStringLiteral("old")};
    engine.LoadAssembler(Lines(QStringLiteral("PUSHC$ \"x\"\nPUSHC 1\nPRINT")));
    engine.Execute(&kept);
    QCOMPARE(kept, (QStringList{QStringLiteral("old"), QStringLiteral("x")}));
}

void TestEngineMachine::thisObject()
{
    TTestUi ui;
    TDBasic engine;
    int host = 0;
    // PUSH#_TAG pushes the engine's This pointer, and the store keeps it in the pointer part of
    // cell 4.
    engine.LoadAssembler(Lines(QStringLiteral("PUSH#_TAG\nPOPSTORE# 4")));
    engine.Execute(nullptr);
    // With This unset, the stored pointer is 0; the same loaded program is then run again after
    // This points at host.
    QCOMPARE(engine.bm->exec->datamem[4].p, TPointer(0));
    engine.This = &host;
    engine.Execute(nullptr);
    QCOMPARE(engine.bm->exec->datamem[4].p, reinterpret_cast<TPointer>(&host));
}

void TestEngineMachine::stopFromProgress()
{
    TTestUi ui;
    TDBasic engine;
    // An endless loop that can only be ended by Stop called from the progress event.
    engine.LoadAssembler(Lines(QStringLiteral("PUSHC 1\nPOP\nJUMP 0")));
    int calls = 0;
    // The event receives the engine as sender; calling Stop on the third call ends the run at the
    // next check of the stop request.
    engine.OnProgress = [&calls](TDBasic *sender) {
        if (++calls == 3)
            sender->Stop();
    };
    engine.Execute(nullptr);
    QCOMPARE(calls, 3);
    // Running reports false once Execute has returned from a stopped run.
    QVERIFY(!engine.Running());
}

void TestEngineMachine::stopBetweenJoinAndStore()
{
    TTestUi ui;
    TDBasic engine;
    // The join is the 16th instruction, so the progress event right after it stops the run before the store.
    QStringList program(13, QStringLiteral("ENDIF"));
    // The 13 ENDIFs each run as nothing and only push the join to the 16th position.
    program << QStringLiteral("PUSH$ 0") << QStringLiteral("PUSHC$ \"cd\"") << QStringLiteral("ADD$")
            << QStringLiteral("POPSTORE$ 0");
    engine.LoadAssembler(program);
    engine.bm->exec->datamem[0].s = QString::fromLatin1("ab");   // held, not static: the join may share it
    // Every progress event stops the run, so the first one, right after the join, is also the
    // last.
    engine.OnProgress = [](TDBasic *sender) { sender->Stop(); };
    engine.Execute(nullptr);
    // The global's text survives the stopped run: it is never left empty.
    QCOMPARE(engine.bm->exec->datamem[0].s, QStringLiteral("abcd"));
}

void TestEngineMachine::progressNeedsSender()
{
    TTestUi ui;
    // The executive is driven directly here, bypassing the TDBasic facade, so that the sender
    // argument can be passed as null.
    TExecutive exec;
    QStringList program;
    for (int k = 0; k < 31; ++k)
        program << QStringLiteral("ENDIF");
    // 32 instructions make two progress events in the run with a sender, one per 16 instructions,
    // consistent with stopBetweenJoinAndStore.
    exec.LoadSource(program);   // 31 lines and the closing END: 32 instructions
    int calls = 0;
    void *seen = nullptr;
    const TNotifyEvent progress = [&](void *sender) {
        ++calls;
        seen = sender;
    };
    // With a null sender, the progress event is never called.
    exec.Execute({}, progress, nullptr);
    QCOMPARE(calls, 0);
    int sender = 0;
    exec.Execute({}, progress, &sender);
    QCOMPARE(calls, 2);
    // The event receives the same pointer that was passed to Execute as sender.
    QCOMPARE(seen, static_cast<void *>(&sender));
}

void TestEngineMachine::stopBeforeExecute()
{
    TTestUi ui;
    TDBasic engine;
    engine.LoadAssembler(Lines(QStringLiteral("PUSHC 1\nPUSHC 1\nPRINT")));
    // A Stop made before Execute does not carry over into the next run, which prints normally.
    engine.Stop();
    QStringList output;
    engine.Execute(&output);
    QCOMPARE(output, QStringList{" 1 "});
}

void TestEngineMachine::input_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("line");
    QTest::newRow("text answered") << "PUSHC$ \"Name?\"\nINPUT$" << QStringList{"Bob"} << "Bob";
    // A cancelled dialog is modelled as a null answer and gives an empty string.
    QTest::newRow("text cancelled") << "PUSHC$ \"Name?\"\nINPUT$" << QStringList{QString()} << "";
    // The numeric answer is read without its surrounding blanks and tab, and then prints as a
    // number.
    QTest::newRow("number answered") << "PUSHC$ \"Name?\"\nINPUT" << QStringList{" 2.5\t"} << " 2.5 ";
    QTest::newRow("number with exponent") << "PUSHC$ \"Name?\"\nINPUT" << QStringList{"-1e3"} << " -1000 ";
    QTest::newRow("number cancelled") << "PUSHC$ \"Name?\"\nINPUT" << QStringList{QString()} << " 0 ";
    QTest::newRow("number empty") << "PUSHC$ \"Name?\"\nINPUT" << QStringList{""} << " 0 ";
    // Only the leading number is read, so "12abc" gives 12, while an empty or cancelled answer
    // gives 0.
    QTest::newRow("number with rubbish") << "PUSHC$ \"Name?\"\nINPUT" << QStringList{"12abc"} << " 12 ";
}

void TestEngineMachine::input()
{
    QFETCH(QString, code);
    QFETCH(QStringList, answers);
    QFETCH(QString, line);
    TTestUi ui;
    // The answers are handed out in order to the input dialogs the run opens; each row opens
    // exactly one.
    ui.answers = answers;
    QCOMPARE(RunAsm(PrintOne(code)), QStringList{line});
    // INPUT and INPUT$ both show the caption "INPUT" with the popped string as prompt.
    QCOMPARE(ui.captions, QStringList{"INPUT"});
    QCOMPARE(ui.prompts, QStringList{"Name?"});
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::loadMessages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("messages");
    // The known lines include a bare label, a line marker ", 3", and mnemonics in mixed case.
    QTest::newRow("known lines") << "ENDIF\nENDFUNC\nREPEAT\n12\n, 3\npush @x\nPush#_Tag\nOR\nAND" << 0;
    QTest::newRow("unknown word") << "FOO" << 1;
    // An empty or blank line counts as an unknown instruction and produces its own message.
    QTest::newRow("empty line") << "" << 1;
    QTest::newRow("blank line") << "   " << 1;
    QTest::newRow("unresolved block words") << "ELSE\nWHILE\nENDWHILE\nUNTIL\nBREAK\nCONTINUE\nFUNCTION f@" << 7;
    QTest::newRow("never written") << "EXIT\nNEXT\nPAUSE\nPOPBP\nPUSHBPSP\nLOCATE\nPOPNJUMP_CRLF\nPOPNJUMP_ENDIF" << 8;
    QTest::newRow("names and symbols") << "@ADD\n*\n\"PUSHC\"\n!" << 4;
}

void TestEngineMachine::loadMessages()
{
    QFETCH(QString, code);
    QFETCH(int, messages);
    TTestUi ui;
    TDBasic engine;
    engine.LoadAssembler(Lines(code));
    // Each unknown line produces one message during the load itself, before anything runs.
    QCOMPARE(ui.messages, QStringList(messages, QStringLiteral("Script Unknown asm instruction")));
    ui.messages.clear();
    // The unknown lines have still been loaded, but running them does nothing and shows nothing.
    engine.Execute(nullptr);   // every such line runs as nothing
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::loadStopsAfterTenMessages_data()
{
    QTest::addColumn<int>("junk");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QStringList>("output");
    // Nine messages do not stop the load, so the good lines before and after the junk both run.
    QTest::newRow("nine junk lines load") << 9 << 9 << QStringList{"loaded", "after"};
    QTest::newRow("ten junk lines stop the load") << 10 << 10 << QStringList();
    // 7367 junk lines still yield only 10 messages, because the load stops at the tenth one.
    QTest::newRow("a megabyte of junk") << 7367 << 10 << QStringList();
}

void TestEngineMachine::loadStopsAfterTenMessages()
{
    QFETCH(int, junk);
    QFETCH(int, messages);
    QFETCH(QStringList, output);
    TTestUi ui;
    TDBasic engine;
    // The good lines come first: a load that stops drops them too, so nothing of a junk text ever runs.
    QStringList text = Lines(QStringLiteral("PUSHC$ \"loaded\"\nPUSHC 1\nPRINT"));
    for (int k = 0; k < junk; ++k)
        text << QStringLiteral("#junk %1 {}").arg(k);
    text << QStringLiteral("PUSHC$ \"after\"") << QStringLiteral("PUSHC 1") << QStringLiteral("PRINT");
    engine.LoadAssembler(text);
    QCOMPARE(ui.messages, QStringList(messages, QStringLiteral("Script Unknown asm instruction")));
    ui.messages.clear();
    QStringList printed;
    engine.Execute(&printed);
    // After a stopped load, Execute prints nothing, not even the good lines that came before the
    // junk.
    QCOMPARE(printed, output);
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::modRemainder_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("remainder");
    QTest::newRow("whole") << "16001" << "1000" << 1.0;
    QTest::newRow("whole, no remainder") << "16000" << "1000" << 0.0;
    // 999999999999999 = 999999999999·1000 + 999, so the remainder is exactly 999; printed with 13
    // digits it would show as 1000.
    QTest::newRow("near 1e15") << "999999999999999" << "1000" << 999.0;
    QTest::newRow("1e15 + 1") << "1000000000000001" << "1000" << 1.0;
    // 123456789012345 - 1234·100000000000 = 56789012345.
    QTest::newRow("large divisor") << "123456789012345" << "100000000000" << 56789012345.0;
    QTest::newRow("a below b") << "3" << "1000" << 3.0;
    QTest::newRow("fraction") << "7.5" << "2" << 1.5;
    // 5.25 = 10·0.5 + 0.25, and both operands are exact binary fractions, so the remainder is too.
    QTest::newRow("fraction divisor") << "5.25" << "0.5" << 0.25;
    QTest::newRow("negative a") << "-16001" << "1000" << -1.0;
    QTest::newRow("negative b") << "16001" << "-1000" << 1.0;
    QTest::newRow("both negative") << "-7" << "-2" << -1.0;
    QTest::newRow("negative fraction") << "-7.5" << "2" << -1.5;
    QTest::newRow("zero a") << "0" << "5" << 0.0;
    // A zero divisor gives NaN without any message, as the shared check on ui.messages shows.
    QTest::newRow("zero divisor") << "7" << "0" << nan;
    QTest::newRow("zero by zero") << "0" << "0" << nan;
}

// MOD is the exact remainder with the sign of a: compared exactly, not as printed (13 digits would round
// 0.999999999999999 to 1).
void TestEngineMachine::modRemainder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, remainder);
    TTestUi ui;
    TDBasic engine;
    RunAsm(engine, Lines(QStringLiteral("PUSHC %1\nPUSHC %2\nMOD\nPOPSTORE 0")
                             .arg(a, b)));
    // The remainder is read from the number part of global 0, bypassing the 13-digit display.
    const double got = engine.bm->exec->datamem[0].n;
    // NaN never equals itself, so a NaN remainder is checked with isnan; on failure, 17
    // significant digits show the exact double.
    QVERIFY2(std::isnan(remainder) ? std::isnan(got) : got == remainder, qPrintable(QString::number(got, 'g', 17)));
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineMachine::stackOverflow()
{
    TTestUi ui;
    // The 200th cell shows the message and the run goes on.
    QStringList program(199, QStringLiteral("PUSHC 1"));
    program << QStringLiteral("PUSHC 1") << QStringLiteral("PRINT");
    QCOMPARE(RunAsm(program), QStringList{" 1 "});
    QCOMPARE(ui.messages, QStringList{"Script Stack overflow"});
    // One more cell cannot be had: the run ends.
    ui.messages.clear();
    // Only two messages appear, even though 211 cells are pushed, so the run ends at the first
    // push after the 200th.
    QStringList beyond(210, QStringLiteral("PUSHC 1"));
    beyond << QStringLiteral("PUSHC 1") << QStringLiteral("PRINT");
    QCOMPARE(RunAsm(beyond), QStringList());
    QCOMPARE(ui.messages, (QStringList{"Script Stack overflow", "Script Stack overflow"}));
}

void TestEngineMachine::wrongType()
{
    TTestUi ui;
    // A number popped as a string: the message, and the run goes on with the cell's string part.
    QCOMPARE(RunAsm(Lines(QStringLiteral("PUSHC 3\nPOPSTORE$ 0\nPUSHC$ \"on\"\nPUSHC 1\nPRINT"))),
             QStringList{"on"});
    QCOMPARE(ui.messages, QStringList{"Script stack wrong type"});
    ui.messages.clear();
    // A string popped as a pointer gives the same message, and the run still prints.
    QCOMPARE(RunAsm(Lines(QStringLiteral("PUSHC$ \"x\"\nPOPSTORE# 0\nPUSHC 1\nPUSHC 1\nPRINT"))), QStringList{" 1 "});
    QCOMPARE(ui.messages, QStringList{"Script stack wrong type"});
    // A number's pop says it without "Script" in front.
    ui.messages.clear();
    // A string stored into a number variable is the one case whose message lacks the "Script"
    // prefix.
    QCOMPARE(RunAsm(Lines(QStringLiteral("PUSHC$ \"x\"\nPOPSTORE 0\nPUSHC 2\nPUSHC 1\nPRINT"))), QStringList{" 2 "});
    QCOMPARE(ui.messages, QStringList{"stack wrong type"});
}

void TestEngineMachine::badIndexes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("pop of empty stack") << "POP" << "Script Stack overflow";
    // An operator drops its top cell: that drop's message has no "Script" in front, unlike POP's.
    QTest::newRow("operator on empty stack") << "ADD" << "Stack overflow";
    QTest::newRow("SUB$ on empty stack") << "SUB$" << "Stack overflow";
    QTest::newRow("string comparison on empty stack") << "EQ$" << "Stack overflow";
    QTest::newRow("join on empty stack") << "ADD$" << "Stack overflow";
    QTest::newRow("INV on empty stack") << "INV" << "Script Stack overflow";
    QTest::newRow("POPSTORE of empty stack") << "POPSTORE 0" << "Script Stack overflow";
    // Globals run up to 500, so 501 is refused both for reading and, in the next row, for storing.
    QTest::newRow("global beyond 500") << "PUSH 501" << "Script Bad variable number";
    QTest::newRow("store beyond 500") << "PUSHC 1\nPOPSTORE$ 9999" << "Script Bad variable number";
    // Frame-relative numbers that fall outside the stack are refused like bad globals.
    QTest::newRow("local below the stack") << "PUSH -101" << "Script Bad variable number";
    QTest::newRow("local above the stack")
        << QStringList(101, QStringLiteral("PUSHC 1")).join(u'\n') + QStringLiteral("\nINITFUNC 0\nPUSH -1")
        << "Script Bad variable number";
    QTest::newRow("jump beyond the program") << "JUMP 99" << "Script Bad jump target";
    QTest::newRow("jump before the program") << "JUMP -1" << "Script Bad jump target";
    QTest::newRow("RETURN to a stray pointer") << "PUSHC 1E9\nPUSHC 1\n%pointer\nRETURN"
                                               << "Script Bad jump target";
    QTest::newRow("RETURN of empty stack") << "RETURN" << "Script Stack overflow";
    QTest::newRow("INITFUNC beyond the stack") << "INITFUNC 300" << "Script Stack overflow";
    QTest::newRow("INITFUNC negative") << "INITFUNC -5" << "Script Stack overflow";
    QTest::newRow("RETFUNC without frame") << "PUSHC 1\nRETFUNC" << "Script Bad frame";
    QTest::newRow("RETFUNC with too many arguments") << "PUSHC 9\nCALL 2\nINITFUNC 0\nPUSHC 1\nRETFUNC"
                                                     << "Script Bad frame";
    QTest::newRow("unknown routine") << "PUSHC 0\nCALLEX 99999" << "Script Unknown function";
    QTest::newRow("negative routine") << "PUSHC 0\nCALLEX -1" << "Script Unknown function";
    // Eight pushed arguments with the count 8 are refused for routine 0; the next row refuses a
    // count of 3 when only one cell is below it.
    QTest::newRow("eight arguments") << "PUSHC 1\nPUSHC 1\nPUSHC 1\nPUSHC 1\nPUSHC 1\nPUSHC 1\nPUSHC 1\nPUSHC 1\n"
                                        "PUSHC 8\nCALLEX 0"
                                     << "Script Bad argument count";
    QTest::newRow("more arguments than cells") << "PUSHC 3\nCALLEX 0" << "Script Bad argument count";
    QTest::newRow("string constant of no string") << "PUSHC$ 5" << "Script Bad string constant";
}

void TestEngineMachine::badIndexes()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    TTestUi ui;
    // %pointer is replaced by the line CallLine builds for the routine "pointer#@n", which sits
    // between the pushed 1E9 and RETURN.
    code.replace(QStringLiteral("%pointer"), CallLine(QStringLiteral("pointer#@n")));
    // Nothing after the bad instruction runs.
    QCOMPARE(RunAsm(Lines(code + QStringLiteral("\nPUSHC$ \"ran on\"\nPUSHC 1\nPRINT"))), QStringList());
    // value() returns an empty string when the list is empty, so the last message must exist and
    // match; messages shown earlier are not checked.
    QCOMPARE(ui.messages.value(ui.messages.size() - 1), message);
}

void TestEngineMachine::messageLimit()
{
    TTestUi ui;
    // A wrong-type pop in an endless loop: the tenth message ends the run.
    QCOMPARE(RunAsm(Lines(QStringLiteral("PUSHC$ \"x\"\nPOPSTORE 0\nJUMP 0"))), QStringList());
    // The tenth message ends the loop, so exactly ten are shown and nothing is printed.
    QCOMPARE(ui.messages, QStringList(10, QStringLiteral("stack wrong type")));
}

void TestEngineMachine::errInstruction()
{
    TTestUi ui;
    TDBasic engine;
    // ", 4" sets the line the run is at; ERR shows its text as an internal error and ends the run
    // before the PRINT.
    QCOMPARE(RunAsm(engine, Lines(QStringLiteral(", 4\nERR \"Callex sintax\"\nPUSHC 0\nPRINT"))), QStringList());
    QCOMPARE(ui.messages, QStringList{"Script INTERNAL ERROR: Callex sintax"});
    QCOMPARE(engine.LastLine(), 4);   // the line of the error stays
    RunAsm(engine, Lines(QStringLiteral(", 4\nEND")));
    // A run that reaches END normally resets LastLine to 0, even though it passed ", 4".
    QCOMPARE(engine.LastLine(), 0);
}

void TestEngineMachine::routineException()
{
    TTestUi ui;
    TDBasic engine;
    // RoutineId gives the number CALLEX needs for Throwing; the PUSHC 0 before it is the argument
    // count.
    const QString call = QStringLiteral("CALLEX ") + QString::number(RoutineId(Throwing));
    QCOMPARE(RunAsm(engine, Lines(QStringLiteral("PUSHC 0\n") + call + QStringLiteral("\nPUSHC 0\nPRINT"))),
             QStringList());
    // The exception's what() text becomes the message, and the instructions after the call do not
    // run.
    QCOMPARE(ui.messages, QStringList{"Script error: boom"});
    QVERIFY(!engine.Running());
    // The same engine then runs a new program normally, so the failed routine leaves no running
    // state behind.
    QCOMPARE(RunAsm(engine, Lines(QStringLiteral("PUSHC 0\nPRINT"))), QStringList{""});
}

void TestEngineMachine::reentryRefused()
{
    TTestUi ui;
    TDBasic engine;
    // Reenter reads the engine from this global, since a routine receives no arguments.
    reentered = &engine;
    const QString call = QStringLiteral("CALLEX ") + QString::number(RoutineId(Reenter));
    const QStringList output = RunAsm(engine, Lines(QStringLiteral("PUSHC 0\n") + call +
                                                     QStringLiteral("\nPUSHC$ \"done\"\nPUSHC 1\nPRINT")));
    QCOMPARE(output, QStringList{"done"});
    // The nested compile is refused with -1, and the nested Execute is refused as well: the two
    // messages are one from each.
    QCOMPARE(reenterResult, -1);
    // The outer run still goes on and prints "done" after the refused calls return.
    QCOMPARE(ui.messages, (QStringList{"Script A script is running", "Script A script is running"}));
    // Cleared so that no later test reaches an engine that has been destroyed.
    reentered = nullptr;
}

void TestEngineMachine::compileStandIn()
{
    // Whatever the compiler answers, a failed compile keeps the program that was loaded.
    TTestUi ui;
    TDBasic engine;
    engine.LoadAssembler(Lines(QStringLiteral("PUSHC$ \"old\"\nPUSHC 1\nPRINT")));
    // "WHILE 1" fails to compile, and the compile returns -1.
    const int result = engine.Compile({QStringLiteral("WHILE 1")}, nullptr);
    QCOMPARE(result, -1);
    QStringList output;
    engine.Execute(&output);
    QCOMPARE(output, QStringList{"old"});
}

void TestEngineMachine::fusedAsPlain_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("output");
    const QString print = QStringLiteral("\nPUSHC 1\nPRINT");
    // (7+2-3)·4/8 = 3 is printed first; then the comparison results 1, 0, 1, 1, 1, 1 are summed to
    // 5.
    QTest::newRow("operators with constants")
        << "PUSHC 7\nPUSHC 2\nADD\nPUSHC 3\nSUB\nPUSHC 4\nMUL\nPUSHC 8\nDIV" + print
               + "\nPUSHC 3\nPUSHC 3\nEQ\nPUSHC 3\nPUSHC 3\nNE\nADD\nPUSHC 2\nPUSHC 1\nGT\nADD\nPUSHC 1\nPUSHC 1\nGE\nADD"
                 "\nPUSHC 1\nPUSHC 2\nLT\nADD\nPUSHC 2\nPUSHC 2\nLE\nADD" + print
        << QStringList{" 3 ", " 5 "};
    // With global 0 = 6: (10-6)·6/6+6 = 10; the six comparisons give 1, 0, 1, 1, 0, 1, which sum
    // to 4.
    QTest::newRow("operators with globals")
        << "PUSHC 6\nPOPSTORE 0\nPUSHC 10\nPUSH 0\nSUB\nPUSH 0\nMUL\nPUSH 0\nDIV\nPUSH 0\nADD" + print
               + "\nPUSHC 6\nPUSH 0\nEQ\nPUSHC 6\nPUSH 0\nNE\nPUSHC 7\nPUSH 0\nGT\nPUSHC 6\nPUSH 0\nGE\nPUSHC 6\nPUSH 0\nLT"
                 "\nPUSHC 6\nPUSH 0\nLE\nADD\nADD\nADD\nADD\nADD" + print
        << QStringList{" 10 ", " 4 "};
    // Each branch taken and not taken: a counter in global 0, one step for every branch not taken.
    QTest::newRow("branches") << "PUSHC 0\nPOPSTORE 0\n"
                                 "PUSHC 1\nPUSHC 1\nEQ\nPOPNJUMP 10\nPUSH 0\nPUSHC 1\nADD\nPOPSTORE 0\n"
                                 "PUSHC 1\nPUSHC 2\nNE\nPOPNJUMP 18\nPUSH 0\nPUSHC 10\nADD\nPOPSTORE 0\n"
                                 "PUSHC 1\nPUSHC 2\nGT\nPOPNJUMP 26\nPUSH 0\nPUSHC 100\nADD\nPOPSTORE 0\n"
                                 "PUSHC 3\nPUSHC 2\nPUSH 0\nPOPSTORE 1\nGE\nPOPNJUMP 36\nPUSH 0\nPUSHC 1000\nADD\nPOPSTORE 0\n"
                                 "PUSH 0" + print
                              << QStringList{" 1011 "};
    // Each FOR stores its start one step back (1-1 = 0, then 3-(-1) = 4); the first loop sums 1 to
    // 5 into global 1, giving 15, and the second multiplies by 3, 2, 1, giving 90.
    QTest::newRow("FOR over a global, both directions")
        << "PUSHC 0\nPOPSTORE 1\nPUSHC 1\nPUSHC 1\nSUB\nPOPSTORE 0\nPUSHC 5\nPUSHC 1\nFORCYCLE 0\nGE\nPOPNJUMP 16\n"
           "PUSH 1\nPUSH 0\nADD\nPOPSTORE 1\nJUMP 6\nPUSHC 3\nPUSHC -1\nSUB\nPOPSTORE 0\nPUSHC 1\nPUSHC -1\n"
           "FORCYCLE 0\nLE\nPOPNJUMP 30\nPUSH 1\nPUSH 0\nMUL\nPOPSTORE 1\nJUMP 20\nPUSH 1" + print
        << QStringList{" 90 "};
    // JUMP 4 skips "PUSHC 100" and lands on the ADD, so that ADD must run alone and add the 5 to
    // the 7.
    QTest::newRow("jump into a fused sequence") << "PUSHC 7\nPUSHC 5\nJUMP 4\nPUSHC 100\nADD" + print
                                                << QStringList{" 12 "};
    // The 198 pushes plus 2 and 3 take the stack to its 200th cell, which shows the overflow
    // message; the later PUSH 0 reuses that cell after ADD, and 5 + 0 = 5.
    QTest::newRow("fused push as the 200th cell")
        << QStringList(198, QStringLiteral("PUSHC 1")).join(u'\n') + "\nPUSHC 2\nPUSHC 3\nADD\nPUSH 0\nADD" + print
        << QStringList{" 5 "};
    // POPNJUMP 4 targets the very next instruction, so "on" prints either way; only the messages
    // from comparing a string have to agree between the two modes.
    QTest::newRow("branch on a string") << "PUSHC$ \"x\"\nPUSHC 1\nGT\nPOPNJUMP 4\nPUSHC$ \"on\"" + print
                                        << QStringList{"on"};
    QTest::newRow("constant branch on a string") << "PUSHC$ \"x\"\nPUSHC 1\nLT\nPOPNJUMP 4\nPUSHC$ \"on\"" + print
                                                 << QStringList{"on"};
    QTest::newRow("store of a string into a number") << "PUSHC$ \"x\"\nPOPSTORE 0\nPUSH 0" + print
                                                     << QStringList{" 0 "};
    // GT with one cell ends the run, so nothing is printed and the jump is never reached.
    QTest::newRow("branch on an empty stack") << "PUSHC 1\nGT\nPOPNJUMP 0\nPUSHC$ \"on\"" + print << QStringList();
    QTest::newRow("operator on an empty stack") << "ADD\nPUSHC$ \"on\"" + print << QStringList();
    // Cells above the top keep what the instructions left there; a local read before its store sees them.
    QTest::newRow("cells left above the top")
        << "PUSHC 5\nPUSHC 3\nPUSHC 4\nPUSHC 6\nADD\nADD\nADD\nPOPSTORE 0\nPUSHC 9\nPUSH 0\nGT\nPOPNJUMP 12\n"
           "INITFUNC 3\nPUSH -99\nPUSH -98\nADD\nPUSH -97\nADD" + print
        << QStringList{" 34 "};
    // The function returns n when n < 2 and otherwise f(n-1) + f(n-2), so f(12) = 144.
    QTest::newRow("recursion") << "JUMP 20\nINITFUNC 0\nPUSH -103\nPUSHC 2\nLT\nPOPNJUMP 8\nPUSH -103\nRETFUNC\n"
                                  "PUSH -103\nPUSHC 1\nSUB\nPUSHC 1\nCALL 1\nPUSH -103\nPUSHC 2\nSUB\nPUSHC 1\nCALL 1\n"
                                  "ADD\nRETFUNC\nPUSHC 12\nPUSHC 1\nCALL 1" + print
                               << QStringList{" 144 "};
    // RETFUNC after INITFUNC without any call is a bad frame and ends the run, so nothing is
    // printed.
    QTest::newRow("return with a bad frame") << "PUSHC 1\nPUSHC 2\nPUSHC 3\nINITFUNC 0\nPUSHC 9\nRETFUNC" + print
                                             << QStringList();
}

// Without a progress event the machine runs fused instructions; with one, every instruction on its own. Both
// give the same output, messages, variables and line.
void TestEngineMachine::fusedAsPlain()
{
    QFETCH(QString, code);
    QFETCH(QStringList, output);
    struct Outcome
    {
        QStringList output;
        QStringList messages;
        QList<double> numbers;
        int line = 0;
    };
    // Each run gets a fresh TTestUi and engine, so no messages or memory pass from one mode to the
    // other.
    auto run = [&](bool progress) {
        TTestUi ui;
        TDBasic engine;
        if (progress)
            engine.OnProgress = [](TDBasic *) {};
        Outcome o;
        o.output = RunAsm(engine, Lines(code));
        o.messages = ui.messages;
        // Only the number parts of globals 0 to 2 are compared, which are the globals the rows
        // write to.
        for (int v = 0; v < 3; ++v)
            o.numbers << engine.bm->exec->datamem[v].n;
        o.line = engine.LastLine();
        return o;
    };
    // The fused run comes first; both runs are compared with the row's expected output and with
    // each other.
    const Outcome fused = run(false);
    const Outcome plain = run(true);
    QCOMPARE(fused.output, output);
    QCOMPARE(plain.output, output);
    QCOMPARE(fused.messages, plain.messages);
    QCOMPARE(fused.numbers, plain.numbers);
    QCOMPARE(fused.line, plain.line);
}

QTEST_GUILESS_MAIN(TestEngineMachine)
#include "tst_engine_machine.moc"
