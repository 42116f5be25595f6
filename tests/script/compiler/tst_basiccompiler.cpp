/*
 * Drives TBasicManager::Compile and checks three of its outputs: the debug list of assembler text
 * before preprocessing, the out list the machine loads, and the result with LastError and any
 * message shown. Each test creates a TestScriptUi first, which registers itself so shown messages
 * land in its list. A negative result is minus the line the error is reported on. Passing true as
 * the last argument shows one message per failed compile; false shows none.
 */
#include "TestScriptUi.h"
#include "script/dbasic1.h"
#include "script/dbasic2.h"
#include "script/preprocess.h"

#include <QtTest>

namespace {

// The script as the host hands it over: lines joined with CR LF, the last one included.
QString Script(const QString &lines)
{
    // errors and messagesShown write lines with \n, which this turns into CR LF; the other tests
    // pass their text as given.
    return QString(lines).replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Compiled lines can end in blanks, as linesEndWithThreeBlanks shows, so trailing blanks are cut
// before joining with | to keep the expected strings readable.
QString Joined(const QStringList &lines)
{
    QStringList trimmed;
    for (const QString &l : lines)
        trimmed.append(QString(l).remove(QRegularExpression(QStringLiteral(" +$"))));
    return trimmed.join(u'|');
}

// Only the routine's address is used, to compare emitted ids; the test never calls it.
double ReturnsSeven() { return 7; }

}  // namespace

class TestBasicCompiler : public QObject
{
    Q_OBJECT

private slots:
    // The text before preprocessing, as the compiler writes it (texts given without a final line end).
    void assembler_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Even an empty text yields a leading line marker and a final END.
        QTest::newRow("empty") << "" << ",|END";
        // Operands are pushed first and operators follow in postfix order: 2 * 3 is multiplied
        // before the ADD.
        QTest::newRow("precedence") << "x = 1 + 2 * 3" << ",|PUSHC 1|PUSHC 2|PUSHC 3|MUL|ADD|POPSTORE @x|END";
        // 2 ^ (3 ^ 2): all three values are pushed before both POWs.
        QTest::newRow("power is right-associative") << "y = 2 ^ 3 ^ 2"
                                                    << ",|PUSHC 2|PUSHC 3|PUSHC 2|POW|POW|POPSTORE @y|END";
        // INV comes right after the 2, so the text means (-2) ^ 2.
        QTest::newRow("unary minus binds tighter than power") << "y = -2 ^ 2" << ",|PUSHC 2|INV|PUSHC 2|POW|POPSTORE @y|END";
        QTest::newRow("minus is left-associative") << "y = 8 - 4 - 2" << ",|PUSHC 8|PUSHC 4|SUB|PUSHC 2|SUB|POPSTORE @y|END";
        // ?< is MIN and ?> is MAX; MOD binds tighter than ?>, so 3 MOD 4 is computed before the
        // MAX.
        QTest::newRow("min max MOD") << "y = 1 ?< 2 ?> 3 MOD 4"
                                     << ",|PUSHC 1|PUSHC 2|MIN|PUSHC 3|PUSHC 4|MOD|MAX|POPSTORE @y|END";
        // Constants are rewritten: .5 becomes 0.5 and 1e20 becomes 1E20.
        QTest::newRow("constants use a point") << "y = .5 + 1e20" << ",|PUSHC 0.5|PUSHC 1E20|ADD|POPSTORE @y|END";
        // A bare PRINT pushes a count of 0.
        QTest::newRow("print alone") << "PRINT" << ",|PUSHC 0|PRINT|END";
        // Each item is followed by its separator as a string, and a final empty string closes the
        // list: a, ",", b, ";", "" make the count 5.
        QTest::newRow("print list") << "PRINT a, b;"
                                    << ",|PUSH @a|PUSHC$ \",\"|PUSH @b|PUSHC$ \";\"|PUSHC$ \"\"|PUSHC 5|PRINT|END";
        // The one-line IF leaves a POPNJUMP_CRLF placeholder that preprocessing turns into a jump
        // to the next line.
        QTest::newRow("one-line IF with label") << "IF x = 1 THEN 100" << ",|PUSH @x|PUSHC 1|EQ|POPNJUMP_CRLF|JUMP 100|END";
        QTest::newRow("block IF") << "IF a$ <> \"b\" THEN\r\nENDIF"
                                  << ",|PUSH$ @a$|PUSHC$ \"b\"|NE$|POPNJUMP_ENDIF|,|ENDIF|END";
        // NOT applies to the comparison a < 1; AND comes before OR.
        QTest::newRow("NOT AND OR") << "IF NOT a < 1 AND b = 1 OR c > 2 THEN END"
                                    << ",|PUSH @a|PUSHC 1|LT|NOT|PUSH @b|PUSHC 1|EQ|AND|PUSH @c|PUSHC 2|GT|OR|POPNJUMP_CRLF|END|END";
        // The start minus the step is stored first (10 - -1 = 11), and the negative step picks LE
        // while the positive step below picks GE.
        QTest::newRow("FOR downwards") << "FOR i = 10 TO 1 STEP -1\r\nNEXT"
                                       << ",|PUSHC 10|PUSHC -1|SUB|POPSTORE @i|PUSHC 1|PUSHC -1|FORCYCLE @i|LE|WHILE 5|,|ENDWHILE|END";
        QTest::newRow("FOR fractional step") << "FOR i = 0 TO n STEP .5\r\nNEXT"
                                             << ",|PUSHC 0|PUSHC 0.5|SUB|POPSTORE @i|PUSH @n|PUSHC 0.5|FORCYCLE @i|GE|WHILE 5|,|ENDWHILE|END";
        // The final line end after UNTIL adds a last empty line marker.
        QTest::newRow("WHILE and REPEAT") << "WHILE a < 1\r\nENDWHILE\r\nREPEAT\r\nUNTIL b = 1\r\n"
                                          << ",|PUSH @a|PUSHC 1|LT|WHILE 1|,|ENDWHILE|,|REPEAT|,|PUSH @b|PUSHC 1|EQ|UNTIL 10|,|END";
        // Labels appear as bare numbers; GOSUB becomes CALL and GOTO becomes JUMP.
        QTest::newRow("labels GOTO GOSUB") << "10 GOSUB 20 : GOTO 10\r\n20 RETURN"
                                           << ",|10|CALL 20|JUMP 10|,|20|RETURN|END";
        QTest::newRow("label after colon") << "CLS : 30" << ",|CLS|30|END";
        // A number after a statement is dropped rather than rejected, while after a colon it is a
        // label.
        QTest::newRow("number after a statement is skipped") << "CLS 100" << ",|CLS|END";
        // For strings + is ADD$, / is ADDCRLF$, and minus with a number is SUB$.
        QTest::newRow("string operators") << "a$ = b$ + \"x\" / c$ - 2"
                                          << ",|PUSH$ @b$|PUSHC$ \"x\"|ADD$|PUSH$ @c$|ADDCRLF$|PUSHC 2|SUB$|POPSTORE$ @a$|END";
        // Element access calls a routine by key with the string and the index, count 2.
        QTest::newRow("string element") << "a$ = t$[i + 1]"
                                        << ",|PUSH$ @t$|PUSH @i|PUSHC 1|ADD|PUSHC 2|CALLEX$ \"item$@$n\"|POPSTORE$ @a$|END";
        // A call key is the name, @, then one letter per argument: n number, $ string, # pointer;
        // the argument count is pushed before CALLEX.
        QTest::newRow("call keys") << "x = f() + g(1, a$, p#)"
                                   << ",|PUSHC 0|CALLEX \"f@\"|PUSHC 1|PUSH$ @a$|PUSH# @p#|PUSHC 3|CALLEX \"g@n$#\"|ADD|POPSTORE @x|END";
        // A call used as a statement has its result dropped with POP.
        QTest::newRow("call statement") << "s$(1) + \"x\"" << ",|PUSHC 1|PUSHC 1|CALLEX$ \"s$@n\"|PUSHC$ \"x\"|ADD$|POP|END";
        // THIS# becomes PUSH#_TAG, and a pointer in parentheses is still a pointer.
        QTest::newRow("pointers") << "p# = THIS#\r\nq# = (p#)" << ",|PUSH#_TAG|POPSTORE# @p#|,|PUSH# @p#|POPSTORE# @q#|END";
        // Without a prompt the variable's name followed by " ?" is used.
        QTest::newRow("input default prompt") << "INPUT x" << ",|PUSHC$ \"x ?\"|INPUT|POPSTORE @x|END";
        QTest::newRow("input prompt") << "INPUT \"Name\", n$" << ",|PUSHC$ \"Name\"|INPUT$|POPSTORE$ @n$|END";
        // The frame line gives the local count, the locals in reverse order, three fixed @
        // entries, then the parameters reversed; a numeric function ends with PUSHC 0 RETFUNC.
        QTest::newRow("function frame") << "FUNCTION f(a, b$) LOCAL x, y$\r\nENDFUNC"
                                        << ",|FUNCTION f@n$|* 2 y$ x @0 @1 @2 b$ a *|,|PUSHC 0|RETFUNC|ENDFUNC|END";
        // An explicit RETURN gives its own RETFUNC, and the default "" return still follows it.
        QTest::newRow("string function default") << "FUNCTION f$()\r\nRETURN \"a\"\r\nENDFUNC"
                                                 << ",|FUNCTION f$@|* 0 @0 @1 @2 *|,|PUSHC$ \"a\"|RETFUNC|,|PUSHC$ \"\"|RETFUNC|ENDFUNC|END";
        QTest::newRow("pointer function default is null") << "FUNCTION p#()\r\nENDFUNC"
                                                          << ",|FUNCTION p#@|* 0 @0 @1 @2 *|,|PUSH# @|RETFUNC|ENDFUNC|END";
        // A comment leaves only its line marker.
        QTest::newRow("comments leave their line") << "' note\r\nREM x\r\nCLS ' more" << ",|,|,|CLS|END";
    }
    void assembler()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestScriptUi ui;
        TBasicManager bm;
        QStringList out;
        QStringList debug;
        // The result is not checked; only the debug text is compared.
        bm.Compile(text, &debug, out, nullptr, false);
        QCOMPARE(Joined(debug), expected);
    }

    void linesEndWithThreeBlanksAndTheStepPlaceholderWithNone()
    {
        TestScriptUi ui;
        TBasicManager bm;
        QStringList out, debug;
        QCOMPARE(bm.Compile(QStringLiteral("FOR i = 1 TO 2\r\nNEXT i"), &debug, out, nullptr, false), 0);
        // Index 1 is the start value with three trailing blanks, index 2 the implied step of 1
        // with none; Joined hides this difference.
        QCOMPARE(debug.at(1), QStringLiteral("PUSHC 1   "));
        QCOMPARE(debug.at(2), QStringLiteral("PUSHC 1"));
    }

    // The text the machine loads.
    void preprocessed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // After preprocessing, line markers carry line numbers and jump targets are indices into
        // out.
        QTest::newRow("empty") << "" << ", 1|END";
        // Globals are numbered in sorted order, ignoring case, so A and a share cell 0 and b gets
        // 1.
        QTest::newRow("globals sorted, case folded") << "b = 1 : A = 2 : a = b"
                                                     << ", 1|PUSHC 1|POPSTORE 1|PUSHC 2|POPSTORE 0|PUSH 1|POPSTORE 0|END";
        QTest::newRow("store after use") << "PRINT y\r\ny = 1" << ", 1|PUSH 0|PUSHC 1|PRINT|, 2|PUSHC 1|POPSTORE 0|END";
        // With a duplicate label the jump goes to index 3, the first one.
        QTest::newRow("first of two labels") << "GOTO 5\r\n5 CLS\r\n5 END"
                                             << ", 1|JUMP 3|, 2|5|CLS|, 3|5|END|END";
        QTest::newRow("one-line IF jumps to the next line") << "IF 1 = 1 THEN CLS\r\nEND"
                                                            << ", 1|PUSHC 1|PUSHC 1|EQ|POPNJUMP 6|CLS|, 2|END|END";
        // On the last line the same index 6 is the final END.
        QTest::newRow("one-line IF on the last line") << "IF 1 = 1 THEN CLS" << ", 1|PUSHC 1|PUSHC 1|EQ|POPNJUMP 6|CLS|END";
        // A false condition jumps to index 9, the line after ELSE, and ELSE becomes JUMP 12 to the
        // ENDIF.
        QTest::newRow("block IF with ELSE") << "IF 1 = 1 THEN\r\nCLS\r\nELSE\r\nEND\r\nENDIF"
                                            << ", 1|PUSHC 1|PUSHC 1|EQ|POPNJUMP 9|, 2|CLS|, 3|JUMP 12|, 4|END|, 5|ENDIF|END";
        // The false condition and BREAK jump to 11 past the loop, CONTINUE to 10, the ENDWHILE's
        // JUMP 1 back to the condition.
        QTest::newRow("WHILE") << "WHILE 1 = 1\r\nBREAK\r\nCONTINUE\r\nENDWHILE"
                               << ", 1|PUSHC 1|PUSHC 1|EQ|POPNJUMP 11|, 2|JUMP 11|, 3|JUMP 10|, 4|JUMP 1|END";
        // CONTINUE jumps to the condition at 7, BREAK to 11 past it, and a false UNTIL jumps back
        // to 1.
        QTest::newRow("REPEAT") << "REPEAT\r\nCONTINUE\r\nBREAK\r\nUNTIL 1 = 1\r\n"
                                << ", 1|REPEAT|, 2|JUMP 7|, 3|JUMP 11|, 4|PUSHC 1|PUSHC 1|EQ|POPNJUMP 1|, 5|END";
        // JUMP 11 skips the body to ENDFUNC; the call pushes the count 1 and CALL 2 targets
        // INITFUNC. Parameters use negative addresses, globals start at 0.
        QTest::newRow("function") << "FUNCTION d(a)\r\nRETURN a * 2\r\nENDFUNC\r\nx = d(21)"
                                  << ", 1|JUMP 11|INITFUNC 0|, 2|PUSH -103|PUSHC 2|MUL|RETFUNC|, 3|PUSHC 0|RETFUNC|ENDFUNC"
                                     "|, 4|PUSHC 21|PUSHC 1|CALL 2|POPSTORE 0|END";
        // INITFUNC takes the local count, here 2.
        QTest::newRow("locals") << "FUNCTION f(a) LOCAL x, y\r\ny = a\r\nENDFUNC"
                                << ", 1|JUMP 9|INITFUNC 2|, 2|PUSH -103|POPSTORE -98|, 3|PUSHC 0|RETFUNC|ENDFUNC|END";
        // z takes cell 0, so the pointer default uses cell 1.
        QTest::newRow("pointer default cell after the globals") << "FUNCTION p#()\r\nENDFUNC\r\nz = 1"
                                                                << ", 1|JUMP 6|INITFUNC 0|, 2|PUSH# 1|RETFUNC|ENDFUNC|, 3|PUSHC 1|POPSTORE 0|END";
    }
    void preprocessed()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestScriptUi ui;
        TBasicManager bm;
        QStringList out;
        QCOMPARE(bm.Compile(text, nullptr, out, nullptr, false), 0);
        QCOMPARE(Joined(out), expected);
    }

    void hostRoutinesAreBoundAndShadowBuiltIns()
    {
        TestScriptUi ui;
        TFuncList host;
        // The host key is written in upper case and still matches abs in the script, taking its
        // place over the built-in.
        host.Add(QStringLiteral("ABS@n"), &ReturnsSeven);
        TBasicManager bm;
        QStringList out;
        QCOMPARE(bm.Compile(QStringLiteral("x = abs(1) + len(\"a\")"), nullptr, out, &host, false), 0);
        // Index 3 follows the marker, the argument and its count.
        QCOMPARE(out.at(3), QStringLiteral("CALLEX %1").arg(RoutineId(&ReturnsSeven)));
        TFuncList builtins;
        RegisterMathFunctions(builtins);
        // len has no host entry, so its id comes from the built-in list, found under its key.
        QCOMPARE(out.at(6), QStringLiteral("CALLEX %1").arg(builtins.Id(builtins.IndexOf(u"len@$"))));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // A -2 result points at the second line.
        QTest::newRow("Syntax") << "CLS\nCLS x" << -2 << "Syntax";
        QTest::newRow("Unknown instruction") << "LOCAL x" << -1 << "Unknown instruction";
        QTest::newRow("EXIT") << "EXIT" << -1 << "Unknown instruction";
        // A fraction cannot serve as a label.
        QTest::newRow("fraction") << "1.5" << -1 << "Unknown instruction";
        QTest::newRow("malformed large literal") << "x = 3000000000.5.5" << -1 << "Value expected";
        QTest::newRow("string element assignment") << "a$[1] = \"x\"" << -1 << "Unknown instruction";
        QTest::newRow("= expected") << "x" << -1 << "= expected";
        QTest::newRow("at sign inside a name") << "CLS\na@b = 1" << -2 << "= expected";
        // The step must be a non-zero constant, since the compiler picks LE or GE from its sign.
        QTest::newRow("FOR step 0") << "FOR i = 1 TO 2 STEP 0\nNEXT" << -1 << "FOR Syntax";
        QTest::newRow("FOR step variable") << "FOR i = 1 TO 2 STEP s\nNEXT" << -1 << "FOR Syntax";
        QTest::newRow("FOR without TO") << "FOR i = 1, 2\nNEXT" << -1 << "FOR Syntax";
        QTest::newRow("FOR with an open parenthesis") << "FOR i = (1 TO 5\nNEXT" << -1 << ") expected";
        QTest::newRow("FOR with an open call") << "FOR i = abs(1 TO 5\nNEXT" << -1 << "Syntax";
        QTest::newRow("FOR limit with a stray operand") << "FOR i = 1 TO 5 6\nNEXT" << -1 << "Arithmetic operator expected";
        QTest::newRow("THEN expected") << "x = 1\nIF x = 1 : CLS" << -2 << "THEN expected";
        // Comparisons do not chain.
        QTest::newRow("Condition expected") << "WHILE 1 < 2 < 3\nENDWHILE" << -1 << "Condition expected";
        QTest::newRow("Logic operator expected") << "IF x THEN CLS" << -1 << "Logic operator expected";
        QTest::newRow("Value expected") << "x = 1 +" << -1 << "Value expected";
        QTest::newRow("number array is no value") << "x = n[1]" << -1 << "Value expected";
        QTest::newRow("String expected") << "a$ = 5" << -1 << "String expected";
        QTest::newRow("Pointer expected") << "p# = 5" << -1 << "Pointer expected";
        QTest::newRow("Arithmetic operator expected") << "x = 1 \"a\"" << -1 << "Arithmetic operator expected";
        QTest::newRow("String operator expected") << "a$ = \"a\" \"b\"" << -1 << "String operator expected";
        // A string's minus takes only a literal number.
        QTest::newRow("Invalid number") << "a$ = \"abc\" - n" << -1 << "Invalid number";
        QTest::newRow("Parameter out of bounds") << "a$ = \"abc\" - 1001" << -1 << "Parameter out of bounds";
        QTest::newRow(") expected") << "x = (1 + 2" << -1 << ") expected";
        QTest::newRow("] expected") << "a$ = \"x\"\nb$ = a$[1" << -2 << "] expected";
        // The message starts with a blank.
        QTest::newRow(", Expected") << "INPUT \"Name\" n$" << -1 << " , Expected";
        QTest::newRow("Variable expected") << "INPUT 5" << -1 << "Variable expected";
        QTest::newRow("LOCAL name") << "FUNCTION f() LOCAL 5\nENDFUNC" << -1 << "Variable expected";
        QTest::newRow("Label expected") << "GOTO x" << -1 << "Label expected";
        QTest::newRow("GOTO 0") << "GOTO 0" << -1 << "Unknown Label";
        QTest::newRow("THEN 0") << "IF 1 = 1 THEN 0" << -1 << "Unknown Label";
        QTest::newRow("GOTO inside a function") << "FUNCTION f()\nGOTO 10\nENDFUNC" << -2 << "GOTO inside a function";
        QTest::newRow("GOSUB inside a function") << "FUNCTION f()\nGOSUB 10\nENDFUNC" << -2 << "GOSUB inside a function";
        QTest::newRow("Nested Functions") << "FUNCTION f()\nFUNCTION g()\nENDFUNC" << -2 << "Nested Functions";
        QTest::newRow("Function declaration") << "FUNCTION f" << -1 << "Function declaration";
        QTest::newRow("Function parameters") << "FUNCTION f(1)\nENDFUNC" << -1 << "Function parameters";
        QTest::newRow("Misplaced Endfunc") << "CLS\nENDFUNC" << -2 << "Misplaced Endfunc";
        QTest::newRow("Misplaced BREAK") << "BREAK" << -1 << "Misplaced BREAK";
        QTest::newRow("Misplaced CONTINUE") << "IF 1 = 1 THEN\nCONTINUE\nENDIF" << -2 << "Misplaced CONTINUE";
        QTest::newRow("ELSE without IF") << "ELSE" << -1 << "ELSE without IF";
        QTest::newRow("second ELSE") << "IF 1 = 1 THEN\nELSE\nELSE\nENDIF" << -3 << "ELSE without IF";
        // After the inner ENDIF, the ELSE belongs to the outer block and compiles.
        QTest::newRow("ELSE of a closed block") << "IF 1 = 1 THEN\nIF 2 = 2 THEN\nELSE\nENDIF\nELSE\nENDIF" << 0 << "";
        QTest::newRow("ENDIF without IF") << "ENDIF" << -1 << "ENDIF without IF";
        QTest::newRow("ENDWHILE without WHILE") << "ENDWHILE" << -1 << "ENDWHILE without WHILE";
        QTest::newRow("UNTIL without REPEAT") << "UNTIL 1 = 1" << -1 << "UNTIL without REPEAT";
        QTest::newRow("NEXT without FOR") << "NEXT" << -1 << "NEXT without FOR";
        // 32 arguments fail while parsing; 31 parse and fail only at binding, so calls stop at 31
        // arguments.
        QTest::newRow("32 arguments") << "x = f(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32)"
                                      << -1 << "Syntax";
        QTest::newRow("31 arguments") << "CLS\nx = f(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31)"
                                      << -2 << "Unknown function with such parameters";
        // Blocks still open at the end of the text are reported earliest first, so REPEAT wins
        // over FOR; a FUNCTION or ENDFUNC reports them at its own line.
        QTest::newRow("open FOR") << "FOR i = 1 TO 2" << -1 << "FOR without NEXT";
        QTest::newRow("open IF") << "IF 1 = 1 THEN" << -1 << "IF without ENDIF";
        // A comment after THEN still opens a block IF.
        QTest::newRow("comment after THEN opens a block") << "IF 1 = 1 THEN ' note" << -1 << "IF without ENDIF";
        QTest::newRow("open WHILE") << "WHILE 1 = 1" << -1 << "WHILE without ENDWHILE";
        QTest::newRow("open FOR and REPEAT") << "REPEAT\nFOR i = 1 TO 2" << -1 << "REPEAT without UNTIL";
        QTest::newRow("blocks open at a FUNCTION") << "WHILE 1 = 1\nFUNCTION f()\nENDFUNC" << -2 << "WHILE without ENDWHILE";
        QTest::newRow("blocks open at ENDFUNC") << "FUNCTION f()\nREPEAT\nENDFUNC" << -3 << "REPEAT without UNTIL";
        // Unknown variables report the first occurrence, unknown labels and functions the last; a
        // function error outranks a label error, which outranks a variable error.
        QTest::newRow("Unknown variable") << "PRINT y" << -1 << "Unknown variable";
        QTest::newRow("first unknown variable") << "x = 1\nPRINT y\nPRINT z" << -2 << "Unknown variable";
        QTest::newRow("Unknown Label") << "x = 1\nGOTO 100" << -2 << "Unknown Label";
        QTest::newRow("last unknown label") << "GOTO 100\nGOSUB 200" << -2 << "Unknown Label";
        QTest::newRow("Unknown function") << "x = foo(1)" << -1 << "Unknown function with such parameters";
        QTest::newRow("other argument kinds") << "x = len(1)" << -1 << "Unknown function with such parameters";
        QTest::newRow("label beats variable") << "PRINT y\nGOTO 100" << -2 << "Unknown Label";
        QTest::newRow("label beats earlier variable") << "GOTO 100\nPRINT y" << -1 << "Unknown Label";
        QTest::newRow("function beats label and variable") << "x = foo(1)\nGOTO 100\nPRINT y" << -1
                                                           << "Unknown function with such parameters";
        QTest::newRow("last function counts") << "PRINT y\nx = foo(1)\nGOTO 100\nx = bar()" << -4
                                              << "Unknown function with such parameters";
        // Deep nesting of any operator ends in an error result rather than compiling.
        QTest::newRow("deep nesting") << "x = 1\nx = " + QString(5000, u'(') + "1" + QString(5000, u')') << -2
                                      << "Arithmetic overflow";
        QTest::newRow("deep NOT") << "IF " + QString("NOT ").repeated(5000) + "1 = 1 THEN CLS" << -1
                                  << "Arithmetic overflow";
        QTest::newRow("deep power") << "x = 2" + QString("^2").repeated(5000) << -1 << "Arithmetic overflow";
        QTest::newRow("deep minus") << "x = " + QString(5000, u'-') + "1" << -1 << "Arithmetic overflow";
        QTest::newRow("deep string") << "a$ = " + QString(5000, u'(') + "\"a\"" + QString(5000, u')') << -1
                                     << "Arithmetic overflow";
        QTest::newRow("deep calls") << "x = " + QString("abs(").repeated(3000) + "1" + QString(3000, u')') << -1
                                    << "Arithmetic overflow";
        // A literal beyond the double range is an error, also as a FOR step.
        QTest::newRow("literal beyond the number range") << "x = 1\nx = 2 + 1e999" << -2 << "Arithmetic overflow";
        QTest::newRow("step beyond the number range") << "FOR i = 1 TO 2 STEP 1e400\nNEXT" << -1 << "Arithmetic overflow";
        QTest::newRow("moderate nesting compiles") << "x = " + QString(50, u'(') + "1" + QString(50, u')') << 0 << "";
    }
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, message);
        TestScriptUi ui;
        TBasicManager bm;
        QStringList out;
        // Script adds CR LF endings, and true lets the failure show a message.
        QCOMPARE(bm.Compile(Script(text), nullptr, out, nullptr, true), result);
        if (result == 0) {
            QVERIFY(ui.messages.isEmpty());
            return;
        }
        QCOMPARE(bm.LastError(), message);
        // A failed compile shows exactly one message.
        QCOMPARE(ui.messages.size(), 1);
    }

    void messagesShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Statement and preprocessing errors show their line; a block left open at the end shows
        // none, with two blanks after the colon.
        QTest::newRow("statement error") << "CLS\nCLS\nx" << "ERROR Line 3: = expected";
        QTest::newRow("block left open") << "WHILE 1 = 1" << "ERROR:  WHILE without ENDWHILE";
        QTest::newRow("preprocessing") << "CLS\nPRINT y" << "ERROR Line 2: Unknown variable";
    }
    void messagesShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        TestScriptUi ui;
        TBasicManager bm;
        QStringList out;
        bm.Compile(Script(text), nullptr, out, nullptr, true);
        QCOMPARE(ui.messages, QStringList{shown});
        ui.messages.clear();
        // With false the same failure shows nothing.
        bm.Compile(Script(text), nullptr, out, nullptr, false);
        QVERIFY(ui.messages.isEmpty());
    }

    void conditionAtTheVeryEnd()
    {
        TestScriptUi ui;
        TBasicManager bm;
        QStringList out;
        // A condition cut off by the end of the text, with no final line end, is still reported.
        QCOMPARE(bm.Compile(QStringLiteral("WHILE x = 1"), nullptr, out, nullptr, false), -1);
        QCOMPARE(bm.LastError(), QStringLiteral("Condition expected"));
    }

    void sourceTooBig()
    {
        TestScriptUi ui;
        TBasicManager bm;
        QStringList out;
        // Each "x=1:" is four tokens, so 250,000 copies make 1,000,000 and 249,999 make 999,996.
        QCOMPARE(bm.Compile(QStringLiteral("x=1:").repeated(250000), nullptr, out, nullptr, false), -1);
        QCOMPARE(bm.LastError(), QStringLiteral("Source too big"));
        QCOMPARE(bm.Compile(QStringLiteral("x=1:").repeated(249999), nullptr, out, nullptr, false), 0);
        // The exact bound: 999,997 tokens besides the text's end still compile, 999,998 do not.
        QCOMPARE(bm.Compile(QStringLiteral("x=1:").repeated(249999) + QStringLiteral(":"), nullptr, out, nullptr, false),
                 0);
        QCOMPARE(bm.Compile(QStringLiteral("x=1:").repeated(249999) + QStringLiteral("::"), nullptr, out, nullptr,
                            false),
                 -1);
        QCOMPARE(bm.LastError(), QStringLiteral("Source too big"));
        // A first statement that sets an error of its own and takes it back leaves the size error as it is.
        QCOMPARE(bm.Compile(QStringLiteral("FOR i = 1 TO 2\r\n") + QStringLiteral("x=1:").repeated(250000)
                                + QStringLiteral("\r\nNEXT"),
                            nullptr, out, nullptr, false),
                 -1);
        QCOMPARE(bm.LastError(), QStringLiteral("Source too big"));
    }

    // Beyond these a name would be addressed as a global cell.
    void frameLimits_data()
    {
        QTest::addColumn<int>("locals");
        QTest::addColumn<int>("params");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("99 locals") << 99 << 0 << 0 << "";
        // 99 locals compile, 100 do not.
        QTest::newRow("100 locals") << 100 << 0 << -2 << "Too many LOCAL variables";
        // 99 + 154 = 253 declared names compile and 99 + 155 = 254 fail; the row names count three
        // more.
        QTest::newRow("256 names") << 99 << 154 << 0 << "";
        QTest::newRow("257 names") << 99 << 155 << -2 << "Too many function parameters";
    }
    void frameLimits()
    {
        QFETCH(int, locals);
        QFETCH(int, params);
        QFETCH(int, result);
        QFETCH(QString, message);
        QStringList l, p;
        for (int i = 0; i < locals; ++i)
            l.append(QStringLiteral("l%1").arg(i));
        for (int i = 0; i < params; ++i)
            p.append(QStringLiteral("p%1").arg(i));
        QString text = QStringLiteral("CLS\nFUNCTION f(%1)").arg(p.join(u','));
        if (locals)
            text += QStringLiteral(" LOCAL ") + l.join(u',');
        text += QStringLiteral("\nENDFUNC");
        TestScriptUi ui;
        TBasicManager bm;
        QStringList out;
        QCOMPARE(bm.Compile(Script(text), nullptr, out, nullptr, false), result);
        // On success LastError is empty, which the empty expected message checks.
        QCOMPARE(bm.LastError(), message);
    }
};

QTEST_GUILESS_MAIN(TestBasicCompiler)
#include "tst_basiccompiler.moc"
