/*
 * Checks the BASIC tokenizer. Each data row loads a source text with LoadProg and compares a
 * one-line rendering of every record, built by Describe. Describe moves to each record with
 * GotoToken, then reads its kind through CurrTok and its text through Currs. The other slots check
 * record 0, reads past the last record, numeric values and character positions, including
 * positions beyond 16 million characters. LoadProg must run before any GotoToken or Curr* read.
 */
#include "script/dbasic1_parser.h"

#include <QtTest>

namespace {

// Describe indexes this table with the value of CurrTok(), so entry i must name kind i.
const char *const KindNames[] = {
    "Null", "Absolute", "And", "Array", "Break", "Cls", "Colon", "Comma", "Continue", "CRLF", "CRLFCo", "Else", "End",
    "Endif", "Endfunc", "EndWhile", "Equal", "exp", "Exit", "Float", "For", "Function", "Gosub", "Goto", "Greater",
    "GreaterEqual", "Identifier", "If", "ImageArray", "ImageFunction", "ImageIdentifier", "Input", "Integer",
    "Local", "Locate", "Lower", "LowerEqual", "Max", "Min", "Minus", "Mod", "Next", "None", "Not", "NotEqual",
    "Number", "NumArray", "NumFunction", "Or", "Plus", "Point", "Power", "Print", "Rem", "Repeat", "Return",
    "RoundClose", "RoundOpen", "SemiColon", "SquareClose", "SquareOpen", "Slash", "Star", "Step", "String",
    "StrArray", "StrFunction", "StrIdentifier", "Symbol", "Then", "To", "Unknown", "Until", "While"};
// Catches an entry added to or dropped from the table, but not two entries swapped.
static_assert(std::size(KindNames) == btkWhile + 1);

// Every record from 1 to the closing one as "Kind text", line ends without their text.
QString Describe(TBasicParser &p)
{
    QStringList parts;
    // Record 0 is skipped (recordZeroIsALineEnd shows it is a line end), and count includes the
    // closing records, so every expected string ends in "Null".
    for (qint32 i = 1; i <= p.count; ++i) {
        p.GotoToken(i);
        QString s = QLatin1String(KindNames[p.CurrTok()]);
        // Line ends and closing records print their kind alone, which is why the expected strings
        // show "CRLF" and "Null" with no text.
        if (p.CurrTok() != btkCRLF && p.CurrTok() != btkNull)
            s += u' ' + p.Currs();
        parts.append(s);
    }
    return parts.join(QStringLiteral(" | "));
}

}  // namespace

class TestBasicParser : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tokens");
        // Even an empty text yields two closing records, matching count == 2 in
        // recordZeroIsALineEnd.
        QTest::newRow("empty") << "" << "Null | Null";
        QTest::newRow("assignment") << "x=1" << "Identifier x | Equal = | Number 1 | Null | Null";
        // Keywords match in any case, but only as whole words: "FI" and "IFX" stay names.
        QTest::newRow("keywords any case") << "If if IF FI IFX" << "If If | If if | If IF | Identifier FI | Identifier IFX | Null | Null";
        // A name followed by "(" or "[", even after a blank, takes a function or array kind and
        // swallows the bracket, so no RoundOpen or SquareOpen record follows.
        QTest::newRow("string function with blank") << "a$ (" << "StrFunction a$ | Null | Null";
        QTest::newRow("string array") << "a$[" << "StrArray a$ | Null | Null";
        QTest::newRow("pointer function") << "p#(" << "ImageFunction p# | Null | Null";
        QTest::newRow("number array after blank") << "n [" << "NumArray n | Null | Null";
        QTest::newRow("keyword keeps its parenthesis") << "IF(" << "If IF | RoundOpen ( | Null | Null";
        // The "$" sits in the middle, so the name stays a plain Identifier.
        QTest::newRow("kind follows the last character") << "abc$def" << "Identifier abc$def | Null | Null";
        QTest::newRow("at sign ends a name") << "a@b" << "Identifier a | Symbol @ | Identifier b | Null | Null";
        QTest::newRow("leading point") << ".5" << "Float .5 | Null | Null";
        QTest::newRow("largest whole number") << "2147483647" << "Number 2147483647 | Null | Null";
        // 2147483648 is one past the largest 32-bit integer, so it becomes Float.
        QTest::newRow("beyond 32 bits") << "2147483648" << "Float 2147483648 | Null | Null";
        QTest::newRow("exponent") << "1e-5" << "Float 1e-5 | Null | Null";
        QTest::newRow("two points") << "1.2.3" << "Unknown 1.2.3 | Null | Null";
        // A text that is no number stays unknown however large its start reads.
        QTest::newRow("two points beyond 32 bits") << "3000000000.5.5" << "Unknown 3000000000.5.5 | Null | Null";
        QTest::newRow("exponent without digits beyond 32 bits") << "99999999999e" << "Unknown 99999999999e | Null | Null";
        QTest::newRow("beyond the number range") << "1e400" << "Float 1e400 | Null | Null";
        // The "#" after a number leaves no record of its own.
        QTest::newRow("hash after number dropped") << "10#+1" << "Number 10 | Plus + | Number 1 | Null | Null";
        // "?<" and "?>" pair up only when adjacent; the blank leaves "?" as a Symbol and "<" as
        // Lower.
        QTest::newRow("min and max") << "?<?>? <" << "Min ?< | Max ?> | Symbol ? | Lower < | Null | Null";
        QTest::newRow("not equal and reversed") << "<>><" << "NotEqual <> | Greater > | Lower < | Null | Null";
        QTest::newRow("two-character relations") << "<=>=" << "LowerEqual <= | GreaterEqual >= | Null | Null";
        // The comment is dropped up to the line end, but the line end itself remains a record.
        QTest::newRow("apostrophe comment") << "x = 1 ' note\r\ny" << "Identifier x | Equal = | Number 1 | CRLF | Identifier y | Null | Null";
        QTest::newRow("REM comment") << "x = 1 REM note\r\ny" << "Identifier x | Equal = | Number 1 | CRLF | Identifier y | Null | Null";
        QTest::newRow("REMARK is a name") << "REMARK" << "Identifier REMARK | Null | Null";
        // An unclosed string stops at the line end and becomes Unknown, holding its text without
        // the quote.
        QTest::newRow("open string") << "\"abc\r\nx" << "Unknown abc | CRLF | Identifier x | Null | Null";
        QTest::newRow("string") << "\"a;b\"" << "String a;b | Null | Null";
        QTest::newRow("CR LF is one, LF CR two") << "\r\n\n\r" << "CRLF | CRLF | CRLF | Null | Null";
        // Ending inside a comment leaves only one closing record instead of two.
        QTest::newRow("ends inside a comment") << "x 'tail" << "Identifier x | Null";
        QTest::newRow("stray characters") << "!{~" << "Unknown ! | Unknown { | Unknown ~ | Null | Null";
        QTest::newRow("symbols") << "%&@\\" << "Symbol % | Symbol & | Symbol @ | Symbol \\ | Null | Null";
        // Tab and backspace separate tokens just as a blank does.
        QTest::newRow("tab and backspace are blanks") << "\tx\by" << "Identifier x | Identifier y | Null | Null";
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, tokens);
        TBasicParser p;
        p.LoadProg(text);
        QCOMPARE(Describe(p), tokens);
    }

    // Right after loading, the parser sits on record 0, a line end with no record before it
    // (btkNone) and record 1 after it.
    void recordZeroIsALineEnd()
    {
        TBasicParser p;
        p.LoadProg(QString());
        QCOMPARE(p.count, 2);
        QCOMPARE(p.progpc, 0);
        QCOMPARE(p.CurrTok(), btkCRLF);
        QCOMPARE(p.PrevTok(), btkNone);
        QCOMPARE(p.NextTok(), btkNull);
    }

    // After a jump beyond count, every read answers as the closing record does: no text, value 0,
    // next kind Null.
    void readsBeyondTheEndAnswerAsTheClosingRecord()
    {
        TBasicParser p;
        p.LoadProg(QStringLiteral("x 'tail"));
        p.GotoToken(p.count + 5);
        QCOMPARE(p.CurrTok(), btkNull);
        QCOMPARE(p.Currs(), QString());
        QCOMPARE(p.Currn(), 0.0);
        QCOMPARE(p.NextTok(), btkNull);
    }

    // Positions are 0-based character offsets. In "a = .5\r\n  b$ = \"xy\"", ".5" starts at 4,
    // "b$" at 10 after the CR, LF and two blanks, and the string text at 16.
    void valuesAndPositions()
    {
        TBasicParser p;
        p.LoadProg(QStringLiteral("a = .5\r\n  b$ = \"xy\""));
        p.GotoToken(3);
        QCOMPARE(p.CurrTok(), btkFloat);
        QCOMPARE(p.Currn(), 0.5);
        QCOMPARE(p.Currpos(), 4);
        p.GotoToken(5);
        QCOMPARE(p.Currs(), QStringLiteral("b$"));
        QCOMPARE(p.Currpos(), 10);
        p.GotoToken(7);
        QCOMPARE(p.CurrTok(), btkString);
        QCOMPARE(p.Currpos(), 16);   // after the opening quote
        p.GotoToken(1);
        // An identifier's number is the hash of its name; lowercase "a" gives the value for "A".
        QCOMPARE(p.Currn(), 65.0);   // the hash of "A"
        p.GotoToken(-3);             // ignored
        // progpc stays on record 1, set by the GotoToken(1) above.
        QCOMPARE(p.progpc, 1);
    }

    // Positions are kept whole: a token far beyond 16 million characters still knows where it is.
    void positionsBeyond24Bits()
    {
        // 17,000,000 is above 16,777,216 (2^24), so a position held in 24 bits would wrap.
        const qsizetype far = 17'000'000;
        QString text(far, u' ');
        text += QStringLiteral("x");
        TBasicParser p;
        p.LoadProg(text);
        p.GotoToken(1);
        QCOMPARE(p.CurrTok(), btkIdentifier);
        QCOMPARE(p.Currpos(), qint32(far));
    }
};

QTEST_GUILESS_MAIN(TestBasicParser)
#include "tst_basicparser.moc"
