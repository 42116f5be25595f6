// The assembler line scanner and the mnemonic lookup.

#include "script/dbasic2.h"
#include "script/dbasic3.h"

#include <QTest>

// Registers the token enum as a metatype so that QTest::addColumn and QFETCH can carry it in data
// rows.
Q_DECLARE_METATYPE(TAsmToken)

namespace {

// One scanner result: the token text, its character offset in the line and its kind.
struct TToken
{
    QString text;
    qint32 pos;
    TAsmToken kind;
};

// Returns the first `count` tokens of `line`. Reading past the end is allowed and yields atkNull
// tokens, which pastTheEnd relies on.
QList<TToken> Scan(const QString &line, int count)
{
    TAsmParser parser;
    parser.LoadLine(line);
    QList<TToken> tokens;
    for (int k = 0; k < count; ++k) {
        TToken t;
        // Advance reports its result through three reference arguments.
        parser.Advance(t.text, t.pos, t.kind);
        tokens.append(t);
    }
    return tokens;
}

}  // namespace

class TestEngineAsmParser : public QObject
{
    Q_OBJECT

private slots:
    void firstToken_data();
    void firstToken();
    void operand_data();
    void operand();
    void positions();
    void pastTheEnd();
    void lineBreaks();
    void secondArg();
    void mnemonicTable_data();
    void mnemonicTable();
    void tokenOrdinals();
    void hash();
};

void TestEngineAsmParser::firstToken_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<TAsmToken>("kind");
    QTest::addColumn<QString>("text");
    // Mnemonics match in any letter case, and the token text keeps the case as written.
    QTest::newRow("lower case push") << "push @x" << atkpush << "push";
    QTest::newRow("upper case PUSH") << "PUSH @x" << atkpush << "PUSH";
    QTest::newRow("mixed Push#_Tag") << "Push#_Tag" << atkpushitag << "Push#_Tag";
    // ADD$ and INV have equal KeywordHash values (see hash), so this row and the INV row check
    // that the lookup still tells them apart.
    QTest::newRow("ADD$ shares its sum with INV") << "ADD$" << atkAdds << "ADD$";
    QTest::newRow("INV") << "inv" << atkInv << "inv";
    QTest::newRow("ADD") << "ADD" << atkAdd << "ADD";
    QTest::newRow("CALLEX$") << "CALLEX$ 3" << atkCallexs << "CALLEX$";
    QTest::newRow("CALLEX#") << "CALLEX# 3" << atkCallexi << "CALLEX#";
    QTest::newRow("GE$") << "GE$" << atkGes << "GE$";
    QTest::newRow("POPNJUMP_ENDIF") << "POPNJUMP_ENDIF" << atkpopnjump_endif << "POPNJUMP_ENDIF";
    QTest::newRow("PUSHBPSP") << "PUSHBPSP" << atkPushbpsp << "PUSHBPSP";
    // A leading @ makes a variable name, even when the rest spells a mnemonic.
    QTest::newRow("at sign is never a mnemonic") << "@ADD" << atkIdentifier << "@ADD";
    QTest::newRow("string name") << "@total$" << atkStrIdentifier << "@total$";
    QTest::newRow("pointer name") << "obj#" << atkImageIdentifier << "obj#";
    // The @ and $ inside a built-in key stay within one identifier token.
    QTest::newRow("key is one name") << "mid$@$n" << atkIdentifier << "mid$@$n";
    QTest::newRow("unknown word") << "ADDX" << atkIdentifier << "ADDX";
    QTest::newRow("marker") << ", 3" << atkComma << ",";
    QTest::newRow("label") << "12" << atkNumber << "12";
    // The trailing # of a label is dropped from the token text: "12#" scans as "12".
    QTest::newRow("label with #") << "12#" << atkNumber << "12";
    QTest::newRow("symbol") << "*" << atkSymbol << "*";
    QTest::newRow("empty") << "" << atkNull << "";
    // Blanks include tab and backspace, and a line of only those scans as atkNull with empty text.
    QTest::newRow("blanks only") << " \t\b " << atkNull << "";
    QTest::newRow("unknown character") << "!x" << atkUnknown << "!";
    QTest::newRow("non-ASCII") << QString::fromUtf8("é") << atkUnknown << QString::fromUtf8("é");
    // A minus followed by a blank is no sign. Compare the "negative" operand row, where "-3" is
    // one number.
    QTest::newRow("lone minus") << "- 1" << atkUnknown << "-";
    // CR and LF together form one token whose text keeps both characters.
    QTest::newRow("line break") << "\r\nX" << atkCRLF << "\r\n";
}

void TestEngineAsmParser::firstToken()
{
    QFETCH(QString, line);
    QFETCH(TAsmToken, kind);
    QFETCH(QString, text);
    const TToken t = Scan(line, 1).first();
    // Kinds are compared as int so that a mismatch prints the two numbers.
    QCOMPARE(int(t.kind), int(kind));
    QCOMPARE(t.text, text);
}

// These rows check the second token, the operand after the mnemonic.
void TestEngineAsmParser::operand_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<TAsmToken>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << "JUMP 17" << atkNumber << "17";
    // The operand text is normalised: ".5" comes back as "0.5".
    QTest::newRow("leading point") << "PUSHC .5" << atkFloat << "0.5";
    QTest::newRow("negative") << "PUSHC -3" << atkNumber << "-3";
    // 3000000000 is above 2147483647, the largest qint32, so it scans as a float while the next
    // row stays a whole number.
    QTest::newRow("beyond 32 bits") << "PUSHC 3000000000" << atkFloat << "3000000000";
    QTest::newRow("largest int") << "PUSHC 2147483647" << atkNumber << "2147483647";
    QTest::newRow("exponent") << "PUSHC 1E5" << atkFloat << "1E5";
    QTest::newRow("negative exponent") << "PUSHC 1.5E-7" << atkFloat << "1.5E-7";
    // Malformed numbers keep their full text with kind atkUnknown. The "huge malformed" row below
    // expects atkFloat instead, for a ten-digit text ending in E.
    QTest::newRow("malformed number") << "PUSHC 1.2.3" << atkUnknown << "1.2.3";
    QTest::newRow("exponent without digits") << "PUSHC 1Ex" << atkUnknown << "1Ex";
    QTest::newRow("huge malformed is float") << "PUSHC 9999999999E" << atkFloat << "9999999999E";
    // The quotes are stripped, and a semicolon inside them is plain text.
    QTest::newRow("string") << "PUSHC$ \"a;b\"" << atkString << "a;b";
    QTest::newRow("empty string") << "PUSHC$ \"\"" << atkString << "";
    // Without a closing quote the token still gives the text after the opening quote, but flagged
    // atkUnknown.
    QTest::newRow("unterminated string") << "PUSHC$ \"abc" << atkUnknown << "abc";
    QTest::newRow("variable") << "POPSTORE @x" << atkIdentifier << "@x";
    // Trailing blanks after the only word give an atkNull second token.
    QTest::newRow("none") << "ADD   " << atkNull << "";
}

void TestEngineAsmParser::operand()
{
    QFETCH(QString, line);
    QFETCH(TAsmToken, kind);
    QFETCH(QString, text);
    const TToken t = Scan(line, 2).at(1);
    QCOMPARE(int(t.kind), int(kind));
    QCOMPARE(t.text, text);
}

void TestEngineAsmParser::positions()
{
    // Offsets are character indices. "PUSHC$" starts at 2 and the quote is at 9, so "ab" starts at
    // 10 and "7" at 14.
    const QList<TToken> t = Scan(QStringLiteral("  PUSHC$ \"ab\" 7"), 3);
    QCOMPARE(t.at(0).pos, 2);
    QCOMPARE(t.at(1).pos, 10);   // the first character after the opening quote
    QCOMPARE(t.at(2).pos, 14);
    QCOMPARE(t.at(2).text, QStringLiteral("7"));
}

void TestEngineAsmParser::pastTheEnd()
{
    // Three reads past "END" each give atkNull with empty text and offset 3, the line length, so
    // repeated reads stay at the end.
    const QList<TToken> t = Scan(QStringLiteral("END"), 4);
    for (int k = 1; k < 4; ++k) {
        QCOMPARE(int(t.at(k).kind), int(atkNull));
        QCOMPARE(t.at(k).text, QString());
        QCOMPARE(t.at(k).pos, 3);
    }
}

void TestEngineAsmParser::lineBreaks()
{
    // The expected tokens are A, CR, B, LF, C, the unterminated "x, and LF. A lone CR and a lone
    // LF each count as atkCRLF.
    const QList<TToken> t = Scan(QStringLiteral("A\rB\nC\"x\ny"), 7);
    QCOMPARE(int(t.at(1).kind), int(atkCRLF));
    QCOMPARE(int(t.at(3).kind), int(atkCRLF));
    QCOMPARE(int(t.at(5).kind), int(atkUnknown));   // the quote ends at the line break
    QCOMPARE(t.at(5).text, QStringLiteral("x"));
    QCOMPARE(int(t.at(6).kind), int(atkCRLF));
}

void TestEngineAsmParser::secondArg()
{
    TAsmParser parser;
    // SecondArg returns the second word with its quotes removed and trailing blanks ignored. A
    // one-word line gives a null string.
    QCOMPARE(parser.SecondArg(QStringLiteral("CALLEX \"mid$@$nn\"   ")), QStringLiteral("mid$@$nn"));
    QCOMPARE(parser.SecondArg(QStringLiteral("END")), QString());
    // The scan goes on after SecondArg, also when the line was a temporary.
    QCOMPARE(parser.SecondArg(QStringLiteral("* 2 a b *")), QStringLiteral("2"));
    QCOMPARE(parser.NextString(), QStringLiteral("a"));
    QCOMPARE(parser.NextString(), QStringLiteral("b"));
    // NextString hands back the remaining words one by one, then a null string once the line is
    // used up.
    QCOMPARE(parser.NextString(), QStringLiteral("*"));
    QCOMPARE(parser.NextString(), QString());
    // Loading an empty line resets the scan, so nothing from the earlier line is left.
    parser.LoadLine(QString());
    QCOMPARE(parser.NextString(), QString());
}

// One row per mnemonic, each checked in upper and lower case.
void TestEngineAsmParser::mnemonicTable_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<TAsmToken>("kind");
    QTest::newRow("ADD") << "ADD" << atkAdd;
    QTest::newRow("SUB") << "SUB" << atkSub;
    QTest::newRow("MUL") << "MUL" << atkMul;
    QTest::newRow("DIV") << "DIV" << atkDiv;
    QTest::newRow("MOD") << "MOD" << atkMod;
    QTest::newRow("POW") << "POW" << atkPow;
    QTest::newRow("MIN") << "MIN" << atkMin;
    QTest::newRow("MAX") << "MAX" << atkMax;
    QTest::newRow("OR") << "OR" << atkOr;
    QTest::newRow("AND") << "AND" << atkAnd;
    QTest::newRow("INV") << "INV" << atkInv;
    QTest::newRow("NOT") << "NOT" << atkNot;
    QTest::newRow("EQ") << "EQ" << atkEq;
    QTest::newRow("NE") << "NE" << atkNe;
    QTest::newRow("GT") << "GT" << atkGt;
    QTest::newRow("GE") << "GE" << atkGe;
    QTest::newRow("LT") << "LT" << atkLt;
    QTest::newRow("LE") << "LE" << atkLe;
    QTest::newRow("EQ$") << "EQ$" << atkEqs;
    QTest::newRow("NE$") << "NE$" << atkNes;
    QTest::newRow("GT$") << "GT$" << atkGts;
    QTest::newRow("GE$") << "GE$" << atkGes;
    QTest::newRow("LT$") << "LT$" << atkLts;
    QTest::newRow("LE$") << "LE$" << atkLes;
    QTest::newRow("ADD$") << "ADD$" << atkAdds;
    QTest::newRow("ADDCRLF$") << "ADDCRLF$" << atkAddcrlfs;
    QTest::newRow("SUB$") << "SUB$" << atkSubs;
    QTest::newRow("PUSHC") << "PUSHC" << atkpushc;
    QTest::newRow("PUSHC$") << "PUSHC$" << atkpushcs;
    QTest::newRow("PUSH") << "PUSH" << atkpush;
    QTest::newRow("PUSH$") << "PUSH$" << atkpushs;
    QTest::newRow("PUSH#") << "PUSH#" << atkpushi;
    QTest::newRow("PUSH#_TAG") << "PUSH#_TAG" << atkpushitag;
    QTest::newRow("POPSTORE") << "POPSTORE" << atkPopStore;
    QTest::newRow("POPSTORE$") << "POPSTORE$" << atkPopstores;
    QTest::newRow("POPSTORE#") << "POPSTORE#" << atkpopstorei;
    QTest::newRow("POP") << "POP" << atkPop;
    QTest::newRow("FORCYCLE") << "FORCYCLE" << atkForcycle;
    QTest::newRow("JUMP") << "JUMP" << atkJump;
    QTest::newRow("POPNJUMP") << "POPNJUMP" << atkPopnjump;
    QTest::newRow("CALL") << "CALL" << atkCall;
    QTest::newRow("RETURN") << "RETURN" << atkReturn;
    QTest::newRow("INITFUNC") << "INITFUNC" << atkInitfunc;
    QTest::newRow("RETFUNC") << "RETFUNC" << atkretfunc;
    QTest::newRow("CALLEX") << "CALLEX" << atkCallex;
    QTest::newRow("CALLEX$") << "CALLEX$" << atkCallexs;
    QTest::newRow("CALLEX#") << "CALLEX#" << atkCallexi;
    QTest::newRow("PRINT") << "PRINT" << atkPrint;
    QTest::newRow("INPUT") << "INPUT" << atkInput;
    QTest::newRow("INPUT$") << "INPUT$" << atkInputs;
    QTest::newRow("CLS") << "CLS" << atkCls;
    QTest::newRow("END") << "END" << atkEnd;
    QTest::newRow("ERR") << "ERR" << atkErr;
    QTest::newRow("ENDIF") << "ENDIF" << atkEndif;
    QTest::newRow("ENDFUNC") << "ENDFUNC" << atkEndfunc;
    QTest::newRow("REPEAT") << "REPEAT" << atkRepeat;
    QTest::newRow("FUNCTION") << "FUNCTION" << atkFunction;
    QTest::newRow("POPNJUMP_CRLF") << "POPNJUMP_CRLF" << atkpopnjump_crlf;
    QTest::newRow("POPNJUMP_ENDIF") << "POPNJUMP_ENDIF" << atkpopnjump_endif;
    QTest::newRow("ELSE") << "ELSE" << atkElse;
    QTest::newRow("WHILE") << "WHILE" << atkWhile;
    QTest::newRow("ENDWHILE") << "ENDWHILE" << atkEndWhile;
    QTest::newRow("UNTIL") << "UNTIL" << atkUntil;
    QTest::newRow("BREAK") << "BREAK" << atkBreak;
    QTest::newRow("CONTINUE") << "CONTINUE" << atkContinue;
    QTest::newRow("EXIT") << "EXIT" << atkExit;
    QTest::newRow("NEXT") << "NEXT" << atkNext;
    QTest::newRow("PAUSE") << "PAUSE" << atkPause;
    QTest::newRow("POPBP") << "POPBP" << atkPopbp;
    QTest::newRow("PUSHBPSP") << "PUSHBPSP" << atkPushbpsp;
    QTest::newRow("LOCATE") << "LOCATE" << atkLocate;
}

void TestEngineAsmParser::mnemonicTable()
{
    QFETCH(QString, word);
    QFETCH(TAsmToken, kind);
    // When the word is no mnemonic, LookupMnemonic returns the kind passed in. The third check
    // shows this with atkStrIdentifier.
    QCOMPARE(int(TAsmParser::LookupMnemonic(atkIdentifier, word)), int(kind));
    QCOMPARE(int(TAsmParser::LookupMnemonic(atkIdentifier, word.toLower())), int(kind));
    // A longer word of the same start is no mnemonic.
    QCOMPARE(int(TAsmParser::LookupMnemonic(atkStrIdentifier, word + u'D')), int(atkStrIdentifier));
}

// These numbers are pinned: any reordering or insertion in the enum that shifts one of them fails
// here.
void TestEngineAsmParser::tokenOrdinals()
{
    // The preprocessor stores these numbers with each line.
    QCOMPARE(int(atkNull), 0);
    QCOMPARE(int(atkComma), 11);
    QCOMPARE(int(atkFloat), 24);
    QCOMPARE(int(atkIdentifier), 32);
    QCOMPARE(int(atkNumber), 57);
    QCOMPARE(int(atkpush), 70);
    QCOMPARE(int(atkString), 80);
    QCOMPARE(int(atkUnknown), 86);
    QCOMPARE(int(atkWhile), 88);
}

void TestEngineAsmParser::hash()
{
    // Pins the hash of "IF" and gives 0 for the empty word. ADD$ and INV collide, and the
    // firstToken rows cover both of them.
    QCOMPARE(KeywordHash(u"IF"), 143);
    QCOMPARE(KeywordHash(u""), 0);
    QCOMPARE(KeywordHash(u"ADD$"), KeywordHash(u"INV"));
}

// Builds a main that runs every private slot without creating a GUI application.
QTEST_GUILESS_MAIN(TestEngineAsmParser)
#include "tst_engine_asmparser.moc"
