// The filter's wildcard matcher: what "*" and "?" stand for, and that hostile patterns over long texts end.
#include "platform/grid/WildcardPattern.h"

#include <QTest>

// A table-driven check of WildcardPattern::matches: each row gives a pattern, a text and whether
// the pattern must cover the whole text.
class WildcardPatternTest : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
};

void WildcardPatternTest::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // Texts are given case-folded, as the filter hands them over.
    QTest::newRow("star crosses a slash") << "o'brien*nm" << "o'brien-1 20/100 nm" << true;
    // "?" takes exactly one character of any kind, so a slash counts; "a?c" against "abbc" fails
    // because two characters stand between a and c.
    QTest::newRow("question mark is a slash") << "20?100" << "20/100" << true;
    QTest::newRow("question mark is one character") << "a?c" << "abbc" << false;
    QTest::newRow("question mark needs a character") << "ab?" << "ab" << false;
    QTest::newRow("quotes are plain") << "*\"12\"*" << "cable \"12\" long" << true;
    QTest::newRow("single quote is plain") << "o'*" << "o'neil" << true;
    QTest::newRow("anchored at the start") << "b*" << "ab" << false;
    QTest::newRow("anchored at the end") << "*a" << "ab" << false;
    QTest::newRow("run of stars") << "a***b" << "a/x/b" << true;
    QTest::newRow("only stars") << "**" << "" << true;
    QTest::newRow("star matches nothing") << "a*b" << "ab" << true;
    QTest::newRow("last piece must end the text") << "*ab" << "abab" << true;
    // Both "aba" pieces would need the middle "a" of "ababa"; pieces may not share characters, so
    // there is no match.
    QTest::newRow("pieces overlap is no match") << "*aba*aba*" << "ababa" << false;
    QTest::newRow("pieces in order") << "*ab*ab*" << "xabyabz" << true;
    QTest::newRow("pieces out of order") << "*b*a" << "ab" << false;
    QTest::newRow("regex signs are plain") << "a.*[x]" << "a.b[x]" << true;
    QTest::newRow("dot is not any character") << "a.*" << "ab" << false;
    QTest::newRow("backslash is plain") << "c:\\*" << "c:\\gages" << true;
    // The middle character is stored in the QString as two UTF-16 units, and "?" must take both of
    // them for "b" to follow.
    QTest::newRow("surrogate pair is one character") << "a?b" << QString::fromUtf8("a\xF0\x9F\x94\xA7" "b") << true;
    QTest::newRow("no star, whole text") << "abc" << "abc" << true;
    QTest::newRow("no star, longer text") << "abc" << "abcd" << false;
    QTest::newRow("empty pattern, empty text") << "" << "" << true;
    QTest::newRow("empty pattern, text") << "" << "a" << false;

    // Backtracking matchers take exponential time here; ours finishes in one pass.
    const QString as(10000, u'a');
    QTest::newRow("10,000 a, no b") << "*a*a*a*a*b" << as << false;
    QTest::newRow("10,000 a, b at the end") << "*a*a*a*a*b" << as + u'b' << true;
    QTest::newRow("10,000 a, piece with ? nowhere") << "*a?b*a?b*c?" << as << false;
    // The single "b" at position 5000 never fits an "a?" piece's "a", and no "c" is in the text,
    // so the answer stays false after every piece has been tried.
    QTest::newRow("10,000 mixed, many pieces") << "*a?*a?*a?*a?*a?*a?*c" << QString(10000, u'a').replace(5000, 1, u'b') << false;
}

void WildcardPatternTest::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // Each row builds its own pattern, so no state carries over between rows.
    QCOMPARE(WildcardPattern(pattern).matches(text), expected);
}

// No application object is created; the matcher needs none.
QTEST_APPLESS_MAIN(WildcardPatternTest)
#include "tst_WildcardPattern.moc"
