// The assembler line scanner and the mnemonic lookup.

#include "script/dbasic2.h"
#include "script/dbasic3.h"

#include <QTest>

Q_DECLARE_METATYPE(TAsmToken)

namespace {

struct TToken
{
    QString text;
    qint32 pos;
    TAsmToken kind;
};

QList<TToken> Scan(const QString &line, int count)
{
    TAsmParser parser;
    parser.LoadLine(line);
    QList<TToken> tokens;
    for (int k = 0; k < count; ++k) {
        TToken t;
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
    void mnemonicTable();
    void hash();
};

void TestEngineAsmParser::firstToken_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<TAsmToken>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("lower case push") << "push @x" << atkpush << "push";
    QTest::newRow("upper case PUSH") << "PUSH @x" << atkpush << "PUSH";
    QTest::newRow("mixed Push#_Tag") << "Push#_Tag" << atkpushitag << "Push#_Tag";
    QTest::newRow("ADD$ shares its sum with INV") << "ADD$" << atkAdds << "ADD$";
    QTest::newRow("INV") << "inv" << atkInv << "inv";
    QTest::newRow("ADD") << "ADD" << atkAdd << "ADD";
    QTest::newRow("CALLEX$") << "CALLEX$ 3" << atkCallexs << "CALLEX$";
    QTest::newRow("CALLEX#") << "CALLEX# 3" << atkCallexi << "CALLEX#";
    QTest::newRow("GE$") << "GE$" << atkGes << "GE$";
    QTest::newRow("POPNJUMP_ENDIF") << "POPNJUMP_ENDIF" << atkpopnjump_endif << "POPNJUMP_ENDIF";
    QTest::newRow("PUSHBPSP") << "PUSHBPSP" << atkPushbpsp << "PUSHBPSP";
    QTest::newRow("at sign is never a mnemonic") << "@ADD" << atkIdentifier << "@ADD";
    QTest::newRow("string name") << "@total$" << atkStrIdentifier << "@total$";
    QTest::newRow("pointer name") << "obj#" << atkImageIdentifier << "obj#";
    QTest::newRow("key is one name") << "mid$@$n" << atkIdentifier << "mid$@$n";
    QTest::newRow("unknown word") << "ADDX" << atkIdentifier << "ADDX";
    QTest::newRow("marker") << ", 3" << atkComma << ",";
    QTest::newRow("label") << "12" << atkNumber << "12";
    QTest::newRow("label with #") << "12#" << atkNumber << "12";
    QTest::newRow("symbol") << "*" << atkSymbol << "*";
    QTest::newRow("empty") << "" << atkNull << "";
    QTest::newRow("blanks only") << " \t\b " << atkNull << "";
    QTest::newRow("unknown character") << "!x" << atkUnknown << "!";
    QTest::newRow("non-ASCII") << QString::fromUtf8("é") << atkUnknown << QString::fromUtf8("é");
    QTest::newRow("lone minus") << "- 1" << atkUnknown << "-";
    QTest::newRow("line break") << "\r\nX" << atkCRLF << "\r\n";
}

void TestEngineAsmParser::firstToken()
{
    QFETCH(QString, line);
    QFETCH(TAsmToken, kind);
    QFETCH(QString, text);
    const TToken t = Scan(line, 1).first();
    QCOMPARE(int(t.kind), int(kind));
    QCOMPARE(t.text, text);
}

void TestEngineAsmParser::operand_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<TAsmToken>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << "JUMP 17" << atkNumber << "17";
    QTest::newRow("leading point") << "PUSHC .5" << atkFloat << "0.5";
    QTest::newRow("negative") << "PUSHC -3" << atkNumber << "-3";
    QTest::newRow("beyond 32 bits") << "PUSHC 3000000000" << atkFloat << "3000000000";
    QTest::newRow("largest int") << "PUSHC 2147483647" << atkNumber << "2147483647";
    QTest::newRow("exponent") << "PUSHC 1E5" << atkFloat << "1E5";
    QTest::newRow("negative exponent") << "PUSHC 1.5E-7" << atkFloat << "1.5E-7";
    QTest::newRow("malformed number") << "PUSHC 1.2.3" << atkUnknown << "1.2.3";
    QTest::newRow("exponent without digits") << "PUSHC 1Ex" << atkUnknown << "1Ex";
    QTest::newRow("huge malformed is float") << "PUSHC 9999999999E" << atkFloat << "9999999999E";
    QTest::newRow("string") << "PUSHC$ \"a;b\"" << atkString << "a;b";
    QTest::newRow("empty string") << "PUSHC$ \"\"" << atkString << "";
    QTest::newRow("unterminated string") << "PUSHC$ \"abc" << atkUnknown << "abc";
    QTest::newRow("variable") << "POPSTORE @x" << atkIdentifier << "@x";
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
    const QList<TToken> t = Scan(QStringLiteral("  PUSHC$ \"ab\" 7"), 3);
    QCOMPARE(t.at(0).pos, 2);
    QCOMPARE(t.at(1).pos, 10);   // the first character after the opening quote
    QCOMPARE(t.at(2).pos, 14);
    QCOMPARE(t.at(2).text, QStringLiteral("7"));
}

void TestEngineAsmParser::pastTheEnd()
{
    const QList<TToken> t = Scan(QStringLiteral("END"), 4);
    for (int k = 1; k < 4; ++k) {
        QCOMPARE(int(t.at(k).kind), int(atkNull));
        QCOMPARE(t.at(k).text, QString());
        QCOMPARE(t.at(k).pos, 3);
    }
}

void TestEngineAsmParser::lineBreaks()
{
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
    QCOMPARE(parser.SecondArg(QStringLiteral("CALLEX \"mid$@$nn\"   ")), QStringLiteral("mid$@$nn"));
    QCOMPARE(parser.SecondArg(QStringLiteral("END")), QString());
    // The scan goes on after SecondArg, also when the line was a temporary.
    QCOMPARE(parser.SecondArg(QStringLiteral("* 2 a b *")), QStringLiteral("2"));
    QCOMPARE(parser.NextString(), QStringLiteral("a"));
    QCOMPARE(parser.NextString(), QStringLiteral("b"));
    QCOMPARE(parser.NextString(), QStringLiteral("*"));
    QCOMPARE(parser.NextString(), QString());
    parser.LoadLine(QString());
    QCOMPARE(parser.NextString(), QString());
}

void TestEngineAsmParser::mnemonicTable()
{
    const char *words[] = {"ADD", "SUB", "MUL", "DIV", "MOD", "POW", "MIN", "MAX", "OR", "AND", "INV", "NOT", "EQ",
                           "NE", "GT", "GE", "LT", "LE", "EQ$", "NE$", "GT$", "GE$", "LT$", "LE$", "ADD$",
                           "ADDCRLF$", "SUB$", "PUSHC", "PUSHC$", "PUSH", "PUSH$", "PUSH#", "PUSH#_TAG", "POPSTORE",
                           "POPSTORE$", "POPSTORE#", "POP", "FORCYCLE", "JUMP", "POPNJUMP", "CALL", "RETURN",
                           "INITFUNC", "RETFUNC", "CALLEX", "CALLEX$", "CALLEX#", "PRINT", "INPUT", "INPUT$", "CLS",
                           "END", "ERR", "ENDIF", "ENDFUNC", "REPEAT", "FUNCTION", "POPNJUMP_CRLF", "POPNJUMP_ENDIF",
                           "ELSE", "WHILE", "ENDWHILE", "UNTIL", "BREAK", "CONTINUE", "EXIT", "NEXT", "PAUSE",
                           "POPBP", "PUSHBPSP", "LOCATE"};
    QSet<int> kinds;
    for (const char *w : words) {
        const TAsmToken kind = TAsmParser::LookupMnemonic(atkIdentifier, QString::fromLatin1(w).toLower());
        QVERIFY2(kind != atkIdentifier, w);
        kinds.insert(kind);
    }
    QCOMPARE(kinds.size(), 71);   // every mnemonic has a kind of its own
    QCOMPARE(int(TAsmParser::LookupMnemonic(atkStrIdentifier, u"ADDD")), int(atkStrIdentifier));
}

void TestEngineAsmParser::hash()
{
    QCOMPARE(KeywordHash(u"IF"), 143);
    QCOMPARE(KeywordHash(u""), 0);
    QCOMPARE(KeywordHash(u"ADD$"), KeywordHash(u"INV"));
}

QTEST_GUILESS_MAIN(TestEngineAsmParser)
#include "tst_engine_asmparser.moc"
