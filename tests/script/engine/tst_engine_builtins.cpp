// The built-in library, called through the machine (CALLEX with the registered identifiers), and the shared
// number and text helpers.

#include "EngineTestSupport.h"

#include "script/dbasic1.h"
#include "script/dbasic2.h"
#include "script/dbasic3.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A pointer argument, made in the script by pointer#.
struct TPtrArg
{
    // The raw integer handed to pointer# inside the script. Call pushes it as a number, not as a
    // pointer value.
    qint64 value;
};

}  // namespace

// Lets a TPtrArg travel inside a QVariant, where Call tells it apart from numbers and strings by
// its metatype id.
Q_DECLARE_METATYPE(TPtrArg)

namespace {

constexpr double pi = std::numbers::pi;

// Calls the built-in `key` with `args` and answers what it left in global 0: its number, text or pointer.
// Strings travel through global cells (their string parts survive into the run), so they may hold anything.
// The caller's test user interface stands in for the user during the call.
QVariant Call(const QString &key, const QVariantList &args, TTestUi &)
{
    // Each call gets a fresh engine, so no global or output carries over from an earlier call.
    TDBasic engine;
    QStringList code;
    // Arguments are pushed left to right. For Call("mid$@$n", {"abcdef", 3.0}) the program is
    // PUSH$ 100, PUSHC 3, PUSHC 2, the CALLEX$ line and POPSTORE$ 0.
    for (int j = 0; j < args.size(); ++j) {
        const QVariant &a = args.at(j);
        if (a.userType() == qMetaTypeId<TPtrArg>()) {
            // The script makes the pointer itself: it pushes the value, an argument count of 1 and
            // a call to pointer#, whose result stays on the stack as the argument.
            code << QStringLiteral("PUSHC ") + QString::number(a.value<TPtrArg>().value) << QStringLiteral("PUSHC 1")
                 << CallLine(QStringLiteral("pointer#@n"));
        } else if (a.userType() == QMetaType::QString) {
            // Strings go into globals from 100 upward, clear of global 0 where the result lands.
            engine.bm->exec->datamem[100 + j].s = a.toString();
            code << QStringLiteral("PUSH$ ") + QString::number(100 + j);
        } else {
            // NumberToText writes a point whatever the locale, so the PUSHC text stays the same
            // under the German locale some tests set.
            code << QStringLiteral("PUSHC ") + NumberToText(a.toDouble());
        }
    }
    // The argument count is pushed last, right before the call.
    code << QStringLiteral("PUSHC ") + QString::number(args.size()) << CallLine(key);
    const QString name = key.left(key.indexOf(u'@'));
    // The store follows the name's last character, the same rule CallLine uses to pick the CALLEX
    // form.
    code << (name.endsWith(u'$')   ? QStringLiteral("POPSTORE$ 0")
             : name.endsWith(u'#') ? QStringLiteral("POPSTORE# 0")
                                   : QStringLiteral("POPSTORE 0"));
    RunAsm(engine, code);
    // The result is read back from the same engine object that RunAsm ran.
    const TAsmData &result = engine.bm->exec->datamem[0];
    if (name.endsWith(u'$'))
        return result.s;
    if (name.endsWith(u'#'))
        return QVariant::fromValue(qulonglong(result.p));
    return result.n;
}

// Wraps an integer as a pointer argument for Call.
QVariant P(qint64 v)
{
    return QVariant::fromValue(TPtrArg{v});
}

// Two numbers are equal when they differ by at most 1e-12 times the larger of 1 and |b|. For b = 3
// the allowed gap is 3e-12, and for b = 0 it is 1e-12. Two NaNs count as equal.
bool SameNumber(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b || std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

}  // namespace

class TestEngineBuiltins : public QObject
{
    Q_OBJECT

private slots:
    // Some tests set a German locale, so the C locale is restored before the first test and after
    // each one, also after a failure.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void numbers_data();
    void numbers();
    void texts_data();
    void texts();
    void random();
    void pointers();
    void longestText();
    void strCommaLocale();
    void messageAndPause();
    void clipboard();
    void textFiles();
    void textFilesThatAreNoFiles_data();
    void textFilesThatAreNoFiles();
    void findFiles();
    void registration();
    void hostShadowsBuiltin();
    void textToNumber_data();
    void textToNumber();
    void textToNumberCommaLocale();
    void numberToText_data();
    void numberToText();
    void lines();
    void conversionsSaturate();
};

void TestEngineBuiltins::numbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<double>("expected");
    // After the @, each key has one letter per argument, matching the row's arguments: n a number,
    // $ a text, # a pointer.
    QTest::newRow("abs") << "abs@n" << QVariantList{-2.5} << 2.5;
    QTest::newRow("ln") << "ln@n" << QVariantList{std::numbers::e} << 1.0;
    QTest::newRow("tan") << "tan@n" << QVariantList{pi / 4} << std::tan(pi / 4);
    QTest::newRow("cos") << "cos@n" << QVariantList{0.0} << 1.0;
    // fix truncates toward zero while int floors, so -2.5 gives -2 with fix and -3 with int.
    QTest::newRow("fix negative") << "fix@n" << QVariantList{-2.5} << -2.0;
    QTest::newRow("fix positive") << "fix@n" << QVariantList{2.7} << 2.0;
    QTest::newRow("sgn negative") << "sgn@n" << QVariantList{-3.0} << -1.0;
    QTest::newRow("sgn zero") << "sgn@n" << QVariantList{0.0} << 0.0;
    QTest::newRow("sgn positive") << "sgn@n" << QVariantList{0.2} << 1.0;
    QTest::newRow("sin") << "sin@n" << QVariantList{pi / 2} << 1.0;
    QTest::newRow("int 2.7") << "int@n" << QVariantList{2.7} << 2.0;
    QTest::newRow("int -2.5") << "int@n" << QVariantList{-2.5} << -3.0;
    QTest::newRow("int -2 is the floor") << "int@n" << QVariantList{-2.0} << -2.0;
    QTest::newRow("exp") << "exp@n" << QVariantList{1.0} << std::numbers::e;
    QTest::newRow("sqr is the root") << "sqr@n" << QVariantList{9.0} << 3.0;
    QTest::newRow("log2") << "log2@n" << QVariantList{8.0} << 3.0;
    QTest::newRow("frac") << "frac@n" << QVariantList{-2.5} << -0.5;
    QTest::newRow("atan") << "atan@n" << QVariantList{1.0} << pi / 4;
    QTest::newRow("acos") << "acos@n" << QVariantList{1.0} << 0.0;
    QTest::newRow("asin") << "asin@n" << QVariantList{1.0} << pi / 2;
    QTest::newRow("tanh") << "tanh@n" << QVariantList{0.5} << std::tanh(0.5);
    QTest::newRow("cosh") << "cosh@n" << QVariantList{0.5} << std::cosh(0.5);
    QTest::newRow("sinh") << "sinh@n" << QVariantList{0.5} << std::sinh(0.5);
    QTest::newRow("log10") << "log10@n" << QVariantList{1000.0} << 3.0;
    QTest::newRow("atanh") << "atanh@n" << QVariantList{0.5} << std::atanh(0.5);
    QTest::newRow("acosh") << "acosh@n" << QVariantList{2.0} << std::acosh(2.0);
    QTest::newRow("asinh") << "asinh@n" << QVariantList{2.0} << std::asinh(2.0);
    // round goes half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    QTest::newRow("round half to even") << "round@n" << QVariantList{2.5} << 2.0;
    QTest::newRow("round 3.5") << "round@n" << QVariantList{3.5} << 4.0;
    QTest::newRow("round -2.5") << "round@n" << QVariantList{-2.5} << -2.0;
    QTest::newRow("degtorad") << "degtorad@n" << QVariantList{180.0} << pi;
    QTest::newRow("radtodeg") << "radtodeg@n" << QVariantList{pi} << 180.0;
    // The rows expect the first argument as x and the second as y: (0, 1) gives pi/2 and (-1, 0)
    // gives pi.
    QTest::newRow("atan2 of (0, 1)") << "atan2@nn" << QVariantList{0.0, 1.0} << pi / 2;
    QTest::newRow("atan2 of (1, 0)") << "atan2@nn" << QVariantList{1.0, 0.0} << 0.0;
    QTest::newRow("atan2 of (-1, 0)") << "atan2@nn" << QVariantList{-1.0, 0.0} << pi;
    // modulo gives the length of the vector (3, 4), which is 5.
    QTest::newRow("modulo") << "modulo@nn" << QVariantList{3.0, 4.0} << 5.0;
    QTest::newRow("asc empty") << "asc@$" << QVariantList{QString()} << 0.0;
    QTest::newRow("asc") << "asc@$" << QVariantList{QStringLiteral("AB")} << 65.0;
    // asc answers the UTF-16 code of the first character, so 0x20AC rather than a byte value.
    // Empty text gives 0.
    QTest::newRow("asc beyond ASCII") << "asc@$" << QVariantList{QString(QChar(0x20AC))} << double(0x20AC);
    QTest::newRow("len") << "len@$" << QVariantList{QStringLiteral("hello")} << 5.0;
    QTest::newRow("val") << "val@$" << QVariantList{QStringLiteral("2.5")} << 2.5;
    QTest::newRow("val leading blanks") << "val@$" << QVariantList{QStringLiteral("  -12")} << -12.0;
    QTest::newRow("val exponent") << "val@$" << QVariantList{QStringLiteral("1e3")} << 1000.0;
    QTest::newRow("val empty") << "val@$" << QVariantList{QString()} << 0.0;
    // val reads the leading number and ignores what follows.
    QTest::newRow("val start of a number") << "val@$" << QVariantList{QStringLiteral("7 gages")} << 7.0;
    QTest::newRow("pnttonum") << "pnttonum@#" << QVariantList{P(1234)} << 1234.0;
    QTest::newRow("pnttonum negative") << "pnttonum@#" << QVariantList{P(-1)} << -1.0;
    // 4294967301 is 2^32 + 5, so keeping only the low 32 bits gives 5.
    QTest::newRow("pnttonum low 32 bits") << "pnttonum@#" << QVariantList{P(4294967301LL)} << 5.0;
    QTest::newRow("number") << "number@#" << QVariantList{P(1234)} << 1234.0;
    QTest::newRow("number negative") << "number@#" << QVariantList{P(-7)} << -7.0;
    // count splits on CR LF: empty text is one line, and a final line end opens a third, empty
    // line.
    QTest::newRow("count empty") << "count@$" << QVariantList{QString()} << 1.0;
    QTest::newRow("count final line end") << "count@$" << QVariantList{QStringLiteral("a\r\nb\r\n")} << 3.0;
    QTest::newRow("count two") << "count@$" << QVariantList{QStringLiteral("a\r\nb")} << 2.0;
}

void TestEngineBuiltins::numbers()
{
    QFETCH(QString, key);
    QFETCH(QVariantList, args);
    QFETCH(double, expected);
    TTestUi ui;
    const double actual = Call(key, args, ui).toDouble();
    QVERIFY2(SameNumber(actual, expected), qPrintable(QString::number(actual, 'g', 17)));
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineBuiltins::texts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");
    const QString abcdef = QStringLiteral("abcdef");
    const QString hello = QStringLiteral("hello");
    const QString three = QStringLiteral("one\r\ntwo\r\nthree");
    // Only A to Z change case; Ä and ä stay as they are.
    QTest::newRow("lcase ASCII only") << "lcase$@$" << QVariantList{QString::fromUtf8("AbC ÄZ")}
                                      << QString::fromUtf8("abc Äz");
    QTest::newRow("ucase ASCII only") << "ucase$@$" << QVariantList{QString::fromUtf8("aBc äz")}
                                      << QString::fromUtf8("ABC äZ");
    // ltrim and rtrim strip blanks, tabs and line ends.
    QTest::newRow("ltrim") << "ltrim$@$" << QVariantList{QStringLiteral(" \t\r\nx y ")} << "x y ";
    QTest::newRow("rtrim") << "rtrim$@$" << QVariantList{QStringLiteral(" x y\t \r\n")} << " x y";
    QTest::newRow("chr") << "chr$@n" << QVariantList{65.0} << "A";
    QTest::newRow("chr truncates") << "chr$@n" << QVariantList{65.9} << "A";
    // chr truncates and then takes the code modulo 65536: 65602 gives 66, which is "B".
    QTest::newRow("chr modulo 65536") << "chr$@n" << QVariantList{65536.0 + 66} << "B";
    QTest::newRow("hex 10") << "hex$@n" << QVariantList{10.0} << "0A";
    QTest::newRow("hex 255") << "hex$@n" << QVariantList{255.0} << "FF";
    QTest::newRow("hex 4096") << "hex$@n" << QVariantList{4096.0} << "1000";
    // Hex digits are upper case with at least two of them, and -1 shows as the 64-bit two's
    // complement.
    QTest::newRow("hex negative") << "hex$@n" << QVariantList{-1.0} << "FFFFFFFFFFFFFFFF";
    QTest::newRow("str") << "str$@n" << QVariantList{2.5} << "2.5";
    QTest::newRow("str 15 digits") << "str$@n" << QVariantList{0.333333333333333} << "0.333333333333333";
    QTest::newRow("str scientific") << "str$@n" << QVariantList{1e20} << "1E20";
    // mid counts from 1, and a start of 0 acts like 1. From 3 in "abcdef" gives "cdef", while 7 is
    // past the end and gives empty text.
    QTest::newRow("mid from 0") << "mid$@$n" << QVariantList{abcdef, 0.0} << abcdef;
    QTest::newRow("mid from 3") << "mid$@$n" << QVariantList{abcdef, 3.0} << "cdef";
    QTest::newRow("mid from 6") << "mid$@$n" << QVariantList{abcdef, 6.0} << "f";
    QTest::newRow("mid from 7") << "mid$@$n" << QVariantList{abcdef, 7.0} << "";
    // ltab pads on the right to the width, and a negative width pads on the left instead. rtab is
    // the mirror image. Neither ever shortens the text.
    QTest::newRow("ltab pads right") << "ltab$@$n" << QVariantList{QStringLiteral("abc"), 6.0} << "abc   ";
    QTest::newRow("ltab never cuts") << "ltab$@$n" << QVariantList{QStringLiteral("abc"), 2.0} << "abc";
    QTest::newRow("ltab negative") << "ltab$@$n" << QVariantList{QStringLiteral("abc"), -6.0} << "   abc";
    QTest::newRow("rtab pads left") << "rtab$@$n" << QVariantList{QStringLiteral("abc"), 6.0} << "   abc";
    QTest::newRow("rtab negative") << "rtab$@$n" << QVariantList{QStringLiteral("abc"), -6.0} << "abc   ";
    QTest::newRow("rtab never cuts") << "rtab$@$n" << QVariantList{QStringLiteral("abc"), 1.0} << "abc";
    QTest::newRow("left 2") << "left$@$n" << QVariantList{hello, 2.0} << "he";
    QTest::newRow("left beyond") << "left$@$n" << QVariantList{hello, 10.0} << hello;
    QTest::newRow("left 0") << "left$@$n" << QVariantList{hello, 0.0} << "";
    // A negative count gives empty text, not an error.
    QTest::newRow("left negative") << "left$@$n" << QVariantList{hello, -3.0} << "";
    QTest::newRow("right 2") << "right$@$n" << QVariantList{hello, 2.0} << "lo";
    QTest::newRow("right 0") << "right$@$n" << QVariantList{hello, 0.0} << "";
    QTest::newRow("right beyond") << "right$@$n" << QVariantList{hello, 10.0} << hello;
    QTest::newRow("mid 3 for 2") << "mid$@$nn" << QVariantList{abcdef, 3.0, 2.0} << "cd";
    QTest::newRow("mid 0 for 2") << "mid$@$nn" << QVariantList{abcdef, 0.0, 2.0} << "ab";
    // A count that runs past the end is cut there: from 5 for 10 gives "ef".
    QTest::newRow("mid ends first") << "mid$@$nn" << QVariantList{abcdef, 5.0, 10.0} << "ef";
    QTest::newRow("mid beyond") << "mid$@$nn" << QVariantList{abcdef, 7.0, 1.0} << "";
    QTest::newRow("mid count 0") << "mid$@$nn" << QVariantList{abcdef, 2.0, 0.0} << "";
    // item picks a CR LF separated line counted from 1. Both 0 and indices past the last line give
    // empty text.
    QTest::newRow("item middle") << "item$@$n" << QVariantList{three, 2.0} << "two";
    QTest::newRow("item last") << "item$@$n" << QVariantList{three, 3.0} << "three";
    QTest::newRow("item beyond") << "item$@$n" << QVariantList{three, 4.0} << "";
    QTest::newRow("item 0") << "item$@$n" << QVariantList{three, 0.0} << "";
    QTest::newRow("item rounds half even") << "item$@$n" << QVariantList{three, 2.5} << "two";
    QTest::newRow("item one character") << "item$@$n" << QVariantList{QStringLiteral("x\r\ny"), 1.0} << "x";
    QTest::newRow("item lone LF is text") << "item$@$n" << QVariantList{QStringLiteral("a\rb\nc"), 2.0} << "b\nc";
    // A huge index such as 1e300 counts as past the end.
    QTest::newRow("item huge index") << "item$@$n" << QVariantList{three, 1e300} << "";
    // The file routines answer "ERROR" on failure. On success savetext$ answers empty text, as
    // textFiles checks.
    QTest::newRow("opentext missing") << "opentext$@$" << QVariantList{QStringLiteral("/nonexistent/x.txt")}
                                      << "ERROR";
    QTest::newRow("savetext no folder") << "savetext$@$$"
                                        << QVariantList{QStringLiteral("/nonexistent/x.txt"), QStringLiteral("a")}
                                        << "ERROR";
    // Both an empty folder name and a missing folder give empty text and no message.
    QTest::newRow("findfile empty folder") << "findfile$@$$" << QVariantList{QStringLiteral("*"), QString()} << "";
    QTest::newRow("findfile missing folder") << "findfile$@$$"
                                             << QVariantList{QStringLiteral("*"), QStringLiteral("/nonexistent")}
                                             << "";
}

void TestEngineBuiltins::texts()
{
    QFETCH(QString, key);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    TTestUi ui;
    QCOMPARE(Call(key, args, ui).toString(), expected);
    // No row may show a message to the user.
    QCOMPARE(ui.messages, QStringList());
}

void TestEngineBuiltins::random()
{
    TTestUi ui;
    // Twenty draws with and without a bound, each required to fall in the half-open range.
    for (int k = 0; k < 20; ++k) {
        const double r = Call(QStringLiteral("rnd@"), {}, ui).toDouble();
        QVERIFY(r >= 0 && r < 1);
        const double r10 = Call(QStringLiteral("rnd@n"), {10.0}, ui).toDouble();
        QVERIFY(r10 >= 0 && r10 < 10);
    }
}

void TestEngineBuiltins::pointers()
{
    TTestUi ui;
    QCOMPARE(Call(QStringLiteral("pointer#@n"), {1234.0}, ui).toULongLong(), 1234ULL);
    // pointer# truncates its number (2.5 gives 2) and turns NaN into 0.
    QCOMPARE(Call(QStringLiteral("pointer#@n"), {2.5}, ui).toULongLong(), 2ULL);
    QCOMPARE(Call(QStringLiteral("pointer#@n"), {std::nan("")}, ui).toULongLong(), 0ULL);
}

void TestEngineBuiltins::longestText()
{
    TTestUi ui;
    // The limit is put back before any check, because a failed QCOMPARE returns at once and would
    // leave the 10-character limit in place for later tests.
    const qsizetype saved = MaxTextLength;
    MaxTextLength = 10;
    // A hugely negative width pads on the left only up to MaxTextLength: 7 blanks plus "abc" make
    // 10 characters.
    const QString padded = Call(QStringLiteral("ltab$@$n"), {QStringLiteral("abc"), -1e300}, ui).toString();
    // "abcdef" plus "ghijk" is 11 characters, one over the limit, so the run stops with a message
    // before PRINT and yields no output.
    const QString joined = RunAsm({QStringLiteral("PUSHC$ \"abcdef\""), QStringLiteral("PUSHC$ \"ghijk\""),
                                   QStringLiteral("ADD$"), QStringLiteral("PUSHC 1"), QStringLiteral("PRINT")})
                               .join(u'|');
    MaxTextLength = saved;
    QCOMPARE(padded, QStringLiteral("       abc"));
    QCOMPARE(joined, QString());
    // There is exactly one message, from the joined text. The padded call stayed within the limit
    // without a message.
    QCOMPARE(ui.messages, QStringList{"Script Text too long"});
}

void TestEngineBuiltins::strCommaLocale()
{
    TTestUi ui;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // str$ follows the default locale, while NumberToText keeps the point.
    QCOMPARE(Call(QStringLiteral("str$@n"), {2.5}, ui).toString(), QStringLiteral("2,5"));
    QCOMPARE(NumberToText(2.5), QStringLiteral("2.5"));
}

void TestEngineBuiltins::messageAndPause()
{
    TTestUi ui;
    // message shows its text once through the user interface and answers 0.
    QCOMPARE(Call(QStringLiteral("message@$"), {QStringLiteral("Hello")}, ui).toDouble(), 0.0);
    QCOMPARE(ui.messages, QStringList{"Hello"});
    QCOMPARE(Call(QStringLiteral("pause@n"), {0.001}, ui).toDouble(), 0.0);
    // A tiny pause and a hugely negative pause must both return and answer 0.
    QCOMPARE(Call(QStringLiteral("pause@n"), {-1e300}, ui).toDouble(), 0.0);
}

void TestEngineBuiltins::clipboard()
{
    TTestUi ui;
    ui.clipboard = QStringLiteral("before");
    QCOMPARE(Call(QStringLiteral("pastetext$@"), {}, ui).toString(), QStringLiteral("before"));
    // copytext answers empty text and puts the text, line end included, on the clipboard.
    QCOMPARE(Call(QStringLiteral("copytext$@$"), {QStringLiteral("a\r\nb")}, ui).toString(), QString());
    QCOMPARE(ui.clipboard, QStringLiteral("a\r\nb"));
}

void TestEngineBuiltins::textFiles()
{
    TTestUi ui;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("eight.txt"));
    QString all;
    // Characters 1 to 255, leaving out NUL, because NUL ends the text when it is read back.
    for (int c = 1; c < 256; ++c)
        all += QChar(c);
    QCOMPARE(Call(QStringLiteral("savetext$@$$"), {name, all}, ui).toString(), QString());
    // 255 characters make 255 bytes: each character is stored as one byte.
    QCOMPARE(QFile(name).size(), 255);
    QCOMPARE(Call(QStringLiteral("opentext$@$"), {name}, ui).toString(), all);
    // Replacing, and an empty text gives an empty file.
    QCOMPARE(Call(QStringLiteral("savetext$@$$"), {name, QString()}, ui).toString(), QString());
    QCOMPARE(QFile(name).size(), 0);
    // The text ends at the first NUL byte.
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is written directly with QFile so that it really holds a NUL byte.
    file.write(QByteArray("ab\0cd", 5));
    file.close();
    QCOMPARE(Call(QStringLiteral("opentext$@$"), {name}, ui).toString(), QStringLiteral("ab"));
}

// A name a script opens that is no file to read gives "ERROR" at once: a named pipe would wait for a writer, a
// device never ends. An alarm is the watchdog: a read that hangs kills the test instead of blocking it.
void TestEngineBuiltins::textFilesThatAreNoFiles_data()
{
    // form picks how the path is made, and result is what opentext must answer for it.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("result");
    QTest::newRow("named pipe") << "fifo" << "ERROR";
    QTest::newRow("link to a named pipe") << "fifo link" << "ERROR";
    QTest::newRow("link to /dev/zero") << "zero" << "ERROR";
    QTest::newRow("/dev/zero itself") << "device" << "ERROR";
    QTest::newRow("folder") << "folder" << "ERROR";
    QTest::newRow("empty name") << "empty" << "ERROR";
    QTest::newRow("a file, for comparison") << "file" << "abc";
}

void TestEngineBuiltins::textFilesThatAreNoFiles()
{
    QFETCH(QString, form);
    QFETCH(QString, result);
    TTestUi ui;
    QTemporaryDir dir;
    // name is the path handed to opentext; pipe is created only for the two fifo forms.
    QString name = dir.filePath(QStringLiteral("named"));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    if (form.startsWith(QLatin1String("fifo"))) {
        // mkfifo answers 0 on success, and mode 0600 gives read and write access to the owner.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        if (form == QLatin1String("fifo"))
            name = pipe;
        else
            QVERIFY(QFile::link(pipe, name));
    } else if (form == QLatin1String("zero")) {
        // Through the link, the name looks like an ordinary path in the folder but leads to a
        // device.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    } else if (form == QLatin1String("device")) {
        name = QStringLiteral("/dev/zero");
    } else if (form == QLatin1String("folder")) {
        // The temporary folder itself.
        name = dir.path();
    } else if (form == QLatin1String("empty")) {
        name.clear();
    } else {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
    }
    ::alarm(20);
    // The alarm is cancelled as soon as opentext returns, so it cannot fire during a later test.
    const QString got = Call(QStringLiteral("opentext$@$"), {name}, ui).toString();
    ::alarm(0);
    QCOMPARE(got, result);
}

void TestEngineBuiltins::findFiles()
{
    TTestUi ui;
    QTemporaryDir dir;
    // Creates an empty file. A failing QVERIFY here only leaves the lambda, not the test.
    const auto touch = [&](const QString &n) {
        QFile f(dir.filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("a.bas"));
    touch(QStringLiteral("B.BAS"));
    touch(QStringLiteral("c.txt"));
    touch(QStringLiteral(".hidden.bas"));
    touch(QStringLiteral("noext"));
    // A folder whose name fits *.bas: findfile must leave it out and finddir must list it.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.bas")));
    // The result is split on CR LF and sorted, so the checks do not depend on the order of the
    // folder listing.
    const auto sorted = [&](const QString &key, const QString &mask, const QString &folder) {
        QStringList names = Call(key, {mask, folder}, ui).toString().split(QStringLiteral("\r\n"));
        names.sort();
        return names;
    };
    // Matching ignores case and includes names that start with a point.
    const QStringList files{".hidden.bas", "B.BAS", "a.bas"};
    QCOMPARE(sorted(QStringLiteral("findfile$@$$"), QStringLiteral("*.bas"), dir.path()), files);
    QCOMPARE(sorted(QStringLiteral("findfile$@$$"), QStringLiteral("*.bas"), dir.path() + u'/'), files);
    QCOMPARE(sorted(QStringLiteral("findfile$@$$"), QStringLiteral("*.bas"), dir.path() + u'\\'), files);
    // *.* counts all five files, noext among them, and leaves out the folder.
    QCOMPARE(sorted(QStringLiteral("findfile$@$$"), QStringLiteral("*.*"), dir.path()).size(), 5);
    // finddir lists the folder together with the two .bas files whose names do not start with a
    // point.
    QCOMPARE(sorted(QStringLiteral("finddir$@$$"), QStringLiteral("*.bas"), dir.path()),
             (QStringList{"B.BAS", "a.bas", "sub.bas"}));
    // No match gives empty text. The string is compared whole because splitting it would give one
    // empty entry.
    QCOMPARE(Call(QStringLiteral("findfile$@$$"), {QStringLiteral("*.xyz"), dir.path()}, ui).toString(), QString());
}

void TestEngineBuiltins::registration()
{
    // Three separate lists, so each registration's count and key order can be checked on its own.
    TFuncList math, text, misc;
    RegisterMathFunctions(math);
    RegisterStringFunctions(text);
    RegisterMiscFunctions(misc);
    QCOMPARE(math.Count(), 33);
    QCOMPARE(text.Count(), 13);
    QCOMPARE(misc.Count(), 12);
    // Keys keep registration order; these are the first and last entries of each list.
    QCOMPARE(math.Key(0), QStringLiteral("abs@n"));
    QCOMPARE(math.Key(32), QStringLiteral("pnttonum@#"));
    QCOMPARE(text.Key(0), QStringLiteral("lcase$@$"));
    QCOMPARE(text.Key(12), QStringLiteral("mid$@$nn"));
    QCOMPARE(misc.Key(0), QStringLiteral("count@$"));
    QCOMPARE(misc.Key(11), QStringLiteral("pointer#@n"));
    // Registering again gives the same identifiers: the routine table does not grow with every compile.
    TFuncList again;
    RegisterMathFunctions(again);
    // The same index in two fresh lists gives the same identifier.
    QCOMPARE(again.Id(5), math.Id(5));
    QVERIFY(math.Id(26) != math.Id(3));   // rnd@ and rnd@n are different routines
    // Identifiers outside the table, negative or very large, give a null routine.
    QCOMPARE(RoutineById(-1), nullptr);
    QCOMPARE(RoutineById(1 << 30), nullptr);
}

void TestEngineBuiltins::hostShadowsBuiltin()
{
    TFuncList fl;
    // A host routine registered under the same key before the math library. It ignores its
    // argument and answers 99.
    fl.Add(QStringLiteral("abs@n"), +[]() -> double { return 99; });
    RegisterMathFunctions(fl);
    // Keys match regardless of case, and the first entry for a key wins, so index 0 is the host
    // routine.
    const qsizetype index = fl.IndexOf(u"ABS@N");
    QCOMPARE(index, 0);
    TTestUi ui;
    // Runs abs(-1) by identifier alone in a separate engine; " 99 " shows that the host routine
    // ran rather than the library one.
    const QStringList output = RunAsm(QStringList{QStringLiteral("PUSHC -1"), QStringLiteral("PUSHC 1"),
                                                  QStringLiteral("CALLEX ") + QString::number(fl.Id(index)),
                                                  QStringLiteral("PUSHC 1"), QStringLiteral("PRINT")});
    QCOMPARE(output, QStringList{" 99 "});
    // A key that is not in the list gives -1.
    QCOMPARE(fl.IndexOf(u"mid$@$"), -1);
}

void TestEngineBuiltins::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    // Each row gives a text, the value it reads as, and whether the whole text was a number.
    // Invalid texts still return the value of their leading part.
    QTest::newRow("decimal") << "2.5" << 2.5 << true;
    QTest::newRow("leading blanks and sign") << "  -2.5" << -2.5 << true;
    QTest::newRow("plus") << "+3" << 3.0 << true;
    QTest::newRow("point first") << ".5" << 0.5 << true;
    QTest::newRow("point last") << "5." << 5.0 << true;
    QTest::newRow("exponent") << "1.5E-7" << 1.5e-7 << true;
    QTest::newRow("small e with plus") << "2e+3" << 2000.0 << true;
    // Anything after the number, even one blank, makes the text invalid: "12 " reads as 12 with
    // false.
    QTest::newRow("trailing blank") << "12 " << 12.0 << false;
    QTest::newRow("letters after") << "12abc" << 12.0 << false;
    QTest::newRow("exponent without digits") << "1E" << 1.0 << false;
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("sign only") << "-" << 0.0 << false;
    QTest::newRow("point only") << "." << 0.0 << false;
    // No infinity words are read: "inf" gives 0 and false.
    QTest::newRow("no infinity words") << "inf" << 0.0 << false;
    QTest::newRow("comma is no separator here") << "2,5" << 2.0 << false;
    // Overflow reads as infinity and counts as invalid, while underflow reads as 0 and stays
    // valid.
    QTest::newRow("overflow") << "1E999" << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("underflow") << "1E-999" << 0.0 << true;
}

void TestEngineBuiltins::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, valid);
    // ok starts as the opposite of the expected flag, so a TextToNumber that never sets it fails
    // the check.
    bool ok = !valid;
    QCOMPARE(TextToNumber(text, ok), value);
    QCOMPARE(ok, valid);
}

void TestEngineBuiltins::textToNumberCommaLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    bool ok = false;
    // Under a comma locale, TextToNumber takes both the comma and the point.
    QCOMPARE(TextToNumber(u"2,5", ok), 2.5);
    QVERIFY(ok);
    QCOMPARE(TextToNumber(u"2.5", ok), 2.5);
    QVERIFY(ok);
    QCOMPARE(ReadPlainNumber(u"2,5", ok), 2.0);   // val takes no locale separator
    QVERIFY(!ok);
}

void TestEngineBuiltins::numberToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The rows expect up to 15 significant digits, an upper-case E with no plus sign, and the
    // exponent form below 0.00001 or with 16 digits before the point.
    QTest::newRow("2.5") << 2.5 << "2.5";
    QTest::newRow("-3") << -3.0 << "-3";
    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("1E20") << 1e20 << "1E20";
    QTest::newRow("1.5E-7") << 1.5e-7 << "1.5E-7";
    QTest::newRow("15 digits") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("15 digits before the point") << 123456789012345.0 << "123456789012345";
    QTest::newRow("16 digits") << 1234567890123456.0 << "1.23456789012346E15";
    QTest::newRow("threshold") << 0.00001 << "0.00001";
    QTest::newRow("below threshold") << 0.000001 << "1E-6";
    // The double nearest this literal prints as "10".
    QTest::newRow("rounds up a digit") << 9.9999999999999999 << "10";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "INF";
}

void TestEngineBuiltins::numberToText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));   // "." whatever the locale
    QCOMPARE(NumberToText(value), text);
    bool ok = false;
    // Round trip: reading the produced text must give the same number as reading the expected
    // text. Infinity is left out of this check.
    if (std::isfinite(value))
        QCOMPARE(TextToNumber(NumberToText(value), ok), TextToNumber(text, ok));
}

void TestEngineBuiltins::lines()
{
    // Line numbers count from 1, and a position past the end gives the last line.
    QCOMPARE(LineOfPosition(u"a\r\nb\r\nc", 0), 1);
    QCOMPARE(LineOfPosition(u"a\r\nb\r\nc", 3), 2);
    QCOMPARE(LineOfPosition(u"a\r\nb\r\nc", 100), 3);
    // Empty text is one line, and lone CRs split lines just as CR LF does.
    QCOMPARE(CountTextLines(u""), 1);
    QCOMPARE(CountTextLines(u"a\rb\rc"), 3);
    QCOMPARE(GetTextLine(u"a\r\nb", 2), QStringLiteral("b"));
    QCOMPARE(GetTextLine(u"", 1), QString());
    QCOMPARE(GetTextLine(u"a\r\n", 2), QString());
    QCOMPARE(GetTextLine(u"a\r\n", 3), QString());
}

void TestEngineBuiltins::conversionsSaturate()
{
    // NaN becomes 0, and out-of-range values stick at the limits of the target type.
    QCOMPARE(SaturateInt32(std::nan("")), 0);
    QCOMPARE(SaturateInt32(1e300), std::numeric_limits<qint32>::max());
    QCOMPARE(SaturateInt32(-std::numeric_limits<double>::infinity()), std::numeric_limits<qint32>::min());
    QCOMPARE(SaturateInt64(1e300), std::numeric_limits<qint64>::max());
    // RoundClamp rounds half to even, then clamps into the given range.
    QCOMPARE(RoundClamp(2.5, 0, 10), 2);
    QCOMPARE(RoundClamp(3.5, 0, 10), 4);
    QCOMPARE(RoundClamp(-4, 0, 10), 0);
    QCOMPARE(RoundClamp(1e20, 0, 10), 10);
}

// Runs every private slot in declaration order, with initTestCase first and cleanup after each
// test.
QTEST_GUILESS_MAIN(TestEngineBuiltins)
#include "tst_engine_builtins.moc"
