/*
 * Runs whole BASIC programs through TDBasic. Run compiles the text split into lines, executes it
 * and flattens the collected output into one string that each data row compares. The same rows run
 * a second time with a progress event set, so both execution modes named in Run's comment must
 * print the same. A TestScriptUi is made before each run and read afterwards for messages, prompts
 * and input answers, though Run does not hand it to the engine. Further slots cover INPUT, globals
 * kept across runs, a failed compile that keeps the old program, and more than 501 global names.
 */
#include "TestScriptUi.h"
#include "script/dbasic.h"

#include <QtTest>

namespace {

// Runs a program once; the output lines joined with "|", line breaks inside an item shown as "/". With
// `progress`, a progress event that does nothing is set: the machine then counts every instruction and runs no
// fused ones.
QString Run(const QString &text, TestScriptUi &ui, int runs = 1, bool progress = false)
{
    TDBasic engine;
    engine.ShowErrors = false;
    if (progress)
        engine.OnProgress = [](TDBasic *) {};
    // A nonzero compile result is returned as "compile N", so the row fails on the comparison and
    // shows the code instead of showing empty output.
    const int result = engine.Compile(text.split(u'\n'), nullptr);
    if (result != 0)
        return QStringLiteral("compile %1").arg(result);
    QStringList out;
    // Every run appends to the same list on the same engine; globalsBetweenRuns depends on both.
    for (int i = 0; i < runs; ++i)
        engine.Execute(&out);
    Q_UNUSED(ui);
    // An item holding CR LF, such as one joined with "/", shows as "a/b".
    return out.join(u'|').replace(QStringLiteral("\r\n"), QStringLiteral("/"));
}

}  // namespace

class TestBasicPrograms : public QObject
{
    Q_OBJECT

private slots:
    void programs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("output");

        // Operators.
        QTest::newRow("power right-associative") << "PRINT 2 ^ 3 ^ 2" << " 512 ";
        // -2 ^ 2 gives 4, so the unary minus binds tighter than ^; numbers print with a blank on
        // each side, and ";" adds nothing between items.
        QTest::newRow("unary minus before power") << "PRINT -2 ^ 2; 2 ^ -1" << " 4  0.5 ";
        QTest::newRow("product before sum") << "PRINT 1 + 2 * 3; (1 + 2) * 3" << " 7  9 ";
        QTest::newRow("left-associative") << "PRINT 10 - 4 - 3; 24 / 4 / 2" << " 3  3 ";
        // 1 + 5 ?< 3 gives 3, so min binds looser than +: (1 + 5) ?< 3 = 3, and likewise (2 * 5)
        // ?> 20 = 20.
        QTest::newRow("min and max") << "PRINT 3 ?< 5; 3 ?> 5; 1 + 5 ?< 3; 2 * 5 ?> 20" << " 3  5  3  20 ";
        // MOD keeps fractions (7.5 MOD 2 = 1.5) and the sign of the left operand (-7 MOD 2 = -1).
        // 1 + 7 MOD 4 = 4 shows MOD binds tighter than +, since (1 + 7) MOD 4 would give 0.
        QTest::newRow("MOD") << "PRINT 7.5 MOD 2; -7 MOD 2; 1 + 7 MOD 4" << " 1.5  -1  4 ";
        // From 1 to 100000, exactly 100 values leave remainder 1 modulo 1000, and every remainder
        // must equal its INT.
        QTest::newRow("MOD of every whole number is whole")
            << "n = 0\nw = 0\nFOR i = 1 TO 100000\nIF i MOD 1000 = 1 THEN n = n + 1\n"
               "IF i MOD 1000 = INT(i MOD 1000) THEN w = w + 1\nNEXT\nPRINT n; w"
            << " 100  100000 ";
        QTest::newRow("negated group") << "PRINT -(3 + 4) * 2" << " -14 ";
        QTest::newRow("comparisons") << "IF 2 > 1 AND NOT 1 = 2 OR 0 = 1 THEN PRINT \"yes\"" << "yes";
        // "a" is character 97 and "B" is 66, so an ordinal comparison puts "a" after "B", whereas
        // a case-blind one would not.
        QTest::newRow("string comparison is ordinal") << "IF \"a\" > \"B\" THEN PRINT \"after\"" << "after";

        // Strings.
        QTest::newRow("concatenation") << "a$ = \"ab\" + \"cd\"\nPRINT a$ + \"!\"" << "abcd!";
        QTest::newRow("join with a line break") << "PRINT \"a\" / \"b\" + \"c\"" << "a/bc";
        // Subtracting n drops n characters from the end: "hello" - 2 = "hel", and "hi" - 5 is
        // empty rather than an error.
        QTest::newRow("drop characters") << "PRINT \"hello\" - 2; \"hi\" - 5; \"x\"" << "helx";
        // [n] picks the n-th line of the text, counting from 1; t$[4] lies past the three lines
        // and yields an empty string.
        QTest::newRow("element") << "t$ = \"x\" / \"y\" / \"z\"\nPRINT t$[2]; t$[1 + 2]; t$[4]; \".\"" << "yz.";
        QTest::newRow("string function") << "PRINT left$(\"hello\", 2) + ucase$(\"x\")" << "heX";
        // The comma pads so that the next item starts at offset 14: "ab" plus 12 blanks.
        QTest::newRow("print separators") << "PRINT \"ab\", \"c\"" << "ab            c";

        // IF.
        QTest::newRow("one-line IF taken") << "x = 5\nIF x > 3 THEN PRINT \"big\" : PRINT \"same\"\nPRINT \"next\""
                                           << "big|same|next";
        QTest::newRow("one-line IF not taken") << "x = 1\nIF x > 3 THEN PRINT \"big\" : PRINT \"same\"\nPRINT \"next\""
                                               << "next";
        QTest::newRow("block IF ELSE nested")
            << "FOR i = 1 TO 3\nIF i = 1 THEN\nPRINT \"one\"\nELSE\nIF i = 2 THEN\nPRINT \"two\"\nELSE\nPRINT \"many\"\n"
               "ENDIF\nENDIF\nNEXT"
            << "one|two|many";
        // A number right after THEN is a jump to that label.
        QTest::newRow("IF THEN label") << "x = 2\nIF x = 2 THEN 20\nPRINT \"skipped\"\n20 PRINT \"here\"" << "here";

        // FOR.
        QTest::newRow("FOR") << "FOR i = 1 TO 3\nPRINT i\nNEXT i\nPRINT i" << " 1 | 2 | 3 | 4 ";
        QTest::newRow("FOR negative step") << "FOR i = 3 TO 1 STEP -1\nPRINT i\nNEXT" << " 3 | 2 | 1 ";
        // Each PRINT with a trailing ";" still ends up as its own output item.
        QTest::newRow("FOR fractional step") << "FOR i = 0 TO 1 STEP 0.25\nPRINT i;\nNEXT" << " 0 | 0.25 | 0.5 | 0.75 | 1 ";
        // n is set to 4 inside the body and the loop follows it, so the limit is evaluated again
        // on every pass.
        QTest::newRow("FOR limit read on every pass") << "n = 2\nFOR i = 1 TO n\nn = 4\nPRINT i\nNEXT" << " 1 | 2 | 3 | 4 ";
        QTest::newRow("FOR that never runs") << "FOR i = 5 TO 1\nPRINT i\nNEXT\nPRINT \"done\"" << "done";

        // Loops.
        QTest::newRow("WHILE") << "i = 0\nWHILE i < 3\ni = i + 1\nPRINT i\nENDWHILE" << " 1 | 2 | 3 ";
        QTest::newRow("REPEAT") << "i = 0\nREPEAT\ni = i + 1\nUNTIL i >= 3\nPRINT i" << " 3 ";
        // BREAK leaves only the FOR; the WHILE goes on, so j = 1 and 2 print for each i.
        QTest::newRow("BREAK leaves the inner loop")
            << "i = 0\nWHILE i < 2\ni = i + 1\nFOR j = 1 TO 5\nIF j = 3 THEN BREAK\nPRINT i * 10 + j\nNEXT\nENDWHILE"
            << " 11 | 12 | 21 | 22 ";
        QTest::newRow("CONTINUE in FOR") << "FOR i = 1 TO 4\nIF i MOD 2 = 0 THEN CONTINUE\nPRINT i\nNEXT" << " 1 | 3 ";
        // CONTINUE jumps to the UNTIL test, not back to REPEAT: i = 1 and 2 skip the PRINT, and i
        // = 4 ends the loop.
        QTest::newRow("CONTINUE in REPEAT tests the condition")
            << "i = 0\nREPEAT\ni = i + 1\nIF i < 3 THEN CONTINUE\nPRINT i\nUNTIL i >= 4" << " 3 | 4 ";
        QTest::newRow("CONTINUE and BREAK in WHILE")
            << "i = 0\nWHILE 1 = 1\ni = i + 1\nIF i = 2 THEN CONTINUE\nIF i = 4 THEN BREAK\nPRINT i\nENDWHILE" << " 1 | 3 ";
        QTest::newRow("BREAK in REPEAT inside FOR")
            << "FOR i = 1 TO 2\nREPEAT\nBREAK\nUNTIL 0 = 1\nPRINT i\nNEXT" << " 1 | 2 ";

        // Trace for i = 1: at j = 1 the REPEAT prints 11 and CONTINUE skips -1; at j = 2 BREAK
        // leaves only the REPEAT and -2 prints; at j = 3 it prints 13, then -3.
        QTest::newRow("three loops, IF ELSE inside")
            << "FOR i = 1 TO 2\nj = 0\nWHILE j < 3\nj = j + 1\nREPEAT\nIF j = 2 THEN\nBREAK\nELSE\nPRINT i * 10 + j\n"
               "ENDIF\nUNTIL 1 = 1\nIF j = 1 THEN CONTINUE\nPRINT -j\nENDWHILE\nNEXT"
            << " 11 | -2 | 13 | -3 | 21 | -2 | 23 | -3 ";

        // Jumps.
        QTest::newRow("GOTO") << "GOTO 10\nPRINT \"skipped\"\n10 PRINT \"here\"" << "here";
        QTest::newRow("GOSUB and RETURN") << "GOSUB 100\nPRINT \"back\"\nEND\n100 PRINT \"sub\"\nRETURN" << "sub|back";
        // With a duplicated label, GOTO goes to the first one.
        QTest::newRow("first of two labels") << "GOTO 7\n7 PRINT \"first\"\nEND\n7 PRINT \"second\"" << "first";
        // A label placed after a colon is still a jump target.
        QTest::newRow("label after a colon") << "GOTO 8\nPRINT \"a\" : 8\nPRINT \"b\"" << "b";

        // Functions.
        QTest::newRow("parameters") << "FUNCTION sum(a, b)\nRETURN a + b\nENDFUNC\nPRINT sum(2, 3); sum(10, -1)"
                                    << " 5  9 ";
        QTest::newRow("LOCAL does not touch globals")
            << "FUNCTION f(a) LOCAL x\nx = a * 2\nRETURN x\nENDFUNC\nx = 1\nPRINT f(5); x" << " 10  1 ";
        QTest::newRow("recursion") << "FUNCTION fib(n)\nIF n < 2 THEN RETURN n\nRETURN fib(n - 1) + fib(n - 2)\nENDFUNC\nPRINT fib(15)"
                                   << " 610 ";
        QTest::newRow("string result") << "FUNCTION greet$(n$)\nRETURN \"hi \" + n$\nENDFUNC\nPRINT greet$(\"bo\")" << "hi bo";
        // A function that ends without RETURN yields "" for a string result and 0 for a number.
        QTest::newRow("empty results") << "FUNCTION s$()\nENDFUNC\nFUNCTION n()\nENDFUNC\nPRINT \"[\" + s$() + \"]\"; n()"
                                       << "[] 0 ";
        // A pointer function without RETURN yields null, which number() turns into 0.
        QTest::newRow("pointer default is null") << "FUNCTION p#()\nENDFUNC\nq# = p#()\nPRINT number(q#)" << " 0 ";
        QTest::newRow("user function shadows a built-in") << "FUNCTION abs(x)\nRETURN 42\nENDFUNC\nPRINT abs(-1)" << " 42 ";
        QTest::newRow("call as a statement") << "FUNCTION f(x)\nPRINT x\nENDFUNC\nf(3)\nPRINT \"ok\"" << " 3 |ok";
        QTest::newRow("mixed parameter kinds") << "FUNCTION rep$(s$, n) LOCAL r$, i\nr$ = \"\"\nFOR i = 1 TO n\nr$ = r$ + s$\n"
                                                  "NEXT\nRETURN r$\nENDFUNC\nPRINT rep$(\"ab\", 3)"
                                               << "ababab";

        // Comments and case.
        QTest::newRow("comments") << "REM first\nPRINT 1 ' one\n' PRINT 2\nrem PRINT 3" << " 1 ";
        // Names and keywords ignore case: Total, TOTAL and total are one variable, so the sum is
        // 2.
        QTest::newRow("case-insensitive") << "Total = 1\nprint TOTAL + total\nFor I = 1 To 1 : Print i : Next" << " 2 | 1 ";
        QTest::newRow("function keys case-insensitive") << "FUNCTION Twice(x)\nRETURN x * 2\nENDFUNC\nPRINT TWICE(4)" << " 8 ";

        // Output.
        QTest::newRow("CLS") << "PRINT 1\nCLS\nPRINT 2" << " 2 ";
        QTest::newRow("END stops") << "PRINT 1\nEND\nPRINT 2" << " 1 ";
        // A bare PRINT still adds an empty item, which gives the leading "|".
        QTest::newRow("empty print") << "PRINT\nPRINT \"a\";" << "|a";
        QTest::newRow("empty program") << "" << "";
    }
    void programs()
    {
        QFETCH(QString, text);
        QFETCH(QString, output);
        TestScriptUi ui;
        QCOMPARE(Run(text, ui), output);
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(u'\n')));
    }
    // The same programs, every instruction run on its own.
    void programsInstructionByInstruction_data() { programs_data(); }
    // The progress event makes the machine count each instruction and run no fused ones, so this
    // slot covers the unfused path for every program above.
    void programsInstructionByInstruction()
    {
        QFETCH(QString, text);
        QFETCH(QString, output);
        TestScriptUi ui;
        QCOMPARE(Run(text, ui, 1, true), output);
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(u'\n')));
    }

    void input_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("prompts");
        QTest::addColumn<QString>("output");
        // Without a prompt, INPUT asks with the variable name followed by " ?"; the blanks around
        // " 21 " do not stop it from reading 21.
        QTest::newRow("number, default prompt") << "INPUT count\nPRINT count * 2" << QStringList{" 21 "} << "count ?" << " 42 ";
        QTest::newRow("text with prompt") << "INPUT \"Name\", n$\nPRINT \"hi \" + n$" << QStringList{"Ann"} << "Name" << "hi Ann";
        QTest::newRow("string variable first") << "INPUT a$\nPRINT a$" << QStringList{"x"} << "a$ ?" << "x";
        // An empty answer list cancels the INPUT: the prompt expression is still evaluated to
        // "PQ", and n keeps 0.
        QTest::newRow("cancel") << "INPUT \"P\" + \"Q\", n\nPRINT n" << QStringList{} << "PQ" << " 0 ";
    }
    void input()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, answers);
        QFETCH(QString, prompts);
        QFETCH(QString, output);
        TestScriptUi ui;
        ui.answers = answers;
        QCOMPARE(Run(text, ui), output);
        QCOMPARE(ui.prompts.join(u'|'), prompts);
    }

    // Strings live on between runs, numbers start at 0 again.
    void globalsBetweenRuns()
    {
        TestScriptUi ui;
        // Run 1 prints "" and 0; a$ grows to "x" and then "xx", while n is back at 0 at the start
        // of each run.
        QCOMPARE(Run(QStringLiteral("PRINT a$; n\na$ = a$ + \"x\"\nn = n + 1"), ui, 3), QStringLiteral(" 0 |x 0 |xx 0 "));
    }

    void failedCompileKeepsThePreviousProgram()
    {
        TestScriptUi ui;
        TDBasic engine;
        QCOMPARE(engine.Compile(QStringList{QStringLiteral("PRINT \"old\"")}, nullptr), 0);
        QCOMPARE(engine.Compile(QStringList{QStringLiteral("CLS"), QStringLiteral("CLS"), QStringLiteral("PRINT (")},
                                nullptr),
                 -3);
        QCOMPARE(ui.messages, QStringList{QStringLiteral("ERROR Line 3: Value expected")});
        // An unclosed WHILE also fails, with -1, and the Execute below still runs the first
        // program.
        QCOMPARE(engine.Compile(QStringList{QStringLiteral("WHILE 1 = 1")}, nullptr), -1);
        QStringList out;
        engine.Execute(&out);
        QCOMPARE(out, QStringList{QStringLiteral("old")});
    }

    // More names than the machine's first 501 cells: each keeps its own value.
    void manyGlobals()
    {
        QStringList lines;
        // Each of v0 to v699 holds its own index, so v0 + v500 + v699 = 0 + 500 + 699 = 1199 only
        // if names past the first 501 cells do not share storage.
        for (int i = 0; i < 700; ++i)
            lines.append(QStringLiteral("v%1 = %1").arg(i));
        lines.append(QStringLiteral("PRINT v0 + v500 + v699"));
        TestScriptUi ui;
        QCOMPARE(Run(lines.join(u'\n'), ui), QStringLiteral(" 1199 "));
    }
};

QTEST_GUILESS_MAIN(TestBasicPrograms)
#include "tst_basicprograms.moc"
