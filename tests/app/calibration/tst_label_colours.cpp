// The label colour rule with a fixed "today": styles, texts of the grid cell and of the Calibration page, the cycle
// length, the start year from its settings text, and the serial label.
#include "app/data/LabelColours.h"
#include "tests/support/Contrast.h"

#include <QtTest>

using namespace LabelColours;

namespace {
// A fixed today, 2026-06-15, keeps every expected style and text independent of the day the test
// runs.
const QDate today(2026, 6, 15);
}

// The style rows are traced against the fixed today; the remaining slots test helpers that do not
// use the date.
class LabelColoursTest : public QObject
{
    Q_OBJECT
private slots:
    void style_data();
    void style();
    void cycleLength();
    void startYear_data();
    void startYear();
    void colours();
    void serialLabel_data();
    void serialLabel();
    void storedDueDates();
    void textColour_data();
    void textColour();
};

void LabelColoursTest::style_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QVariant>("frequency");
    QTest::addColumn<int>("startYear");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("gridText");
    QTest::addColumn<QString>("pageText");

    // The style is LabelColorYear1 plus the year offset modulo the cycle. With due year 2027 and
    // start 2020 the offset is 7, so 7 mod 5 gives +2 and 7 mod 4 gives +3.
    QTest::newRow("2027 from 2020, five colours") << QDate(2027, 3, 1) << QVariant(12) << 2020 << 5
                                                  << int(LabelColorYear1 + 2) << "2027" << "2027";
    QTest::newRow("2027 from 2020, four colours") << QDate(2027, 3, 1) << QVariant(12) << 2020 << 4
                                                  << int(LabelColorYear1 + 3) << "2027" << "2027";
    QTest::newRow("first year of the cycle") << QDate(2026, 7, 1) << QVariant(6) << 2026 << 5
                                             << int(LabelColorYear1) << "2026" << "2026";
    // A due date of today or earlier, or an invalid one, gives LabelColorNone, "N/A" in the grid
    // and "--" on the page.
    QTest::newRow("due today") << today << QVariant(12) << 2011 << 4 << int(LabelColorNone) << "N/A" << "--";
    QTest::newRow("due yesterday") << today.addDays(-1) << QVariant(12) << 2011 << 4 << int(LabelColorNone) << "N/A"
                                   << "--";
    QTest::newRow("no due date") << QDate() << QVariant(12) << 2011 << 4 << int(LabelColorNone) << "N/A" << "--";
    // A frequency of 0, or an empty QVariant, gives LabelColor0 and the text "0" even with a
    // future due date.
    QTest::newRow("frequency 0 next year") << QDate(2027, 1, 5) << QVariant(0) << 2011 << 4 << int(LabelColor0)
                                           << "0" << "0";
    QTest::newRow("frequency empty") << QDate(2027, 1, 5) << QVariant() << 2011 << 4 << int(LabelColor0) << "0"
                                     << "0";
    // A due year before the start year gives NoStyle, but both texts still show the year.
    QTest::newRow("before the start year") << QDate(2027, 1, 5) << QVariant(12) << 2030 << 4 << int(NoStyle)
                                           << "2027" << "2027";
    // 2026 - 2011 = 15, and 15 mod 5 = 0, so tomorrow's label takes the first year colour.
    QTest::newRow("due tomorrow") << today.addDays(1) << QVariant(1) << 2011 << 5 << int(LabelColorYear1 + 0)
                                  << "2026" << "2026";
}

void LabelColoursTest::style()
{
    QFETCH(QDate, due);
    QFETCH(QVariant, frequency);
    QFETCH(int, startYear);
    QFETCH(int, cycle);
    QFETCH(int, style);
    QFETCH(QString, gridText);
    QFETCH(QString, pageText);
    // Only label_style uses the start year and the cycle; the two text helpers depend on due,
    // frequency and today alone.
    QCOMPARE(int(label_style(due, frequency, today, startYear, cycle)), style);
    QCOMPARE(grid_label_text(due, frequency, today), gridText);
    QCOMPARE(page_label_text(due, frequency, today), pageText);
}

void LabelColoursTest::cycleLength()
{
    // Two different colours give a five-colour cycle, and the same colour twice gives four.
    QCOMPARE(cycle_length(QColor(Qt::red), QColor(Qt::blue)), 5);
    QCOMPARE(cycle_length(QColor(Qt::red), QColor(Qt::red)), 4);
}

void LabelColoursTest::startYear_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("textAfter");
    // Both 2020 and 2050 are accepted; 1999 and 2051 fall back to 2011.
    QTest::newRow("2020") << "2020" << 2020 << "2020";
    QTest::newRow("2050") << "2050" << 2050 << "2050";
    QTest::newRow("1999") << "1999" << 2011 << "1999";
    QTest::newRow("2051") << "2051" << 2011 << "2051";
    QTest::newRow("blanks") << "    " << 2011 << "    ";
    QTest::newRow("not a number") << "20a0" << 2011 << "20a0";
    // Only empty text is rewritten, to "2011". Blanks and "20a0" also yield 2011 but are left
    // unchanged.
    QTest::newRow("empty") << "" << 2011 << "2011";
}

void LabelColoursTest::startYear()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(QString, textAfter);
    // The text is passed so the function can rewrite it, and it is checked again afterwards.
    QCOMPARE(start_year_from_text(text), year);
    QCOMPARE(text, textAfter);
}

void LabelColoursTest::colours()
{
    // Each year colour differs only in its red value, so the compared colour shows which index was
    // picked.
    const std::array<QColor, 5> years{QColor(1, 0, 0), QColor(2, 0, 0), QColor(3, 0, 0), QColor(4, 0, 0),
                                      QColor(5, 0, 0)};
    // Year1+2 picks years[2], which is (3,0,0). LabelColor0 and LabelColorNone have fixed colours
    // of red and silver, and NoStyle gives an invalid colour.
    QCOMPARE(style_colour(Style(LabelColorYear1 + 2), years), QColor(3, 0, 0));
    QCOMPARE(style_colour(LabelColor0, years), QColor(Qt::red));
    QCOMPARE(style_colour(LabelColorNone, years), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(!style_colour(NoStyle, years).isValid());
}

void LabelColoursTest::serialLabel_data()
{
    QTest::addColumn<QString>("item1");
    QTest::addColumn<QString>("item2");
    QTest::addColumn<QString>("label");
    // A filled first field replaces the serial, and a filled second field is appended after a "-".
    QTest::newRow("serial alone") << "" << "" << "SN-7";
    QTest::newRow("first field filled") << "ASSET9" << "" << "ASSET9";
    QTest::newRow("second field filled") << "" << "B" << "SN-7-B";
    QTest::newRow("both filled") << "ASSET9" << "B" << "ASSET9-B";
}

void LabelColoursTest::serialLabel()
{
    QFETCH(QString, item1);
    QFETCH(QString, item2);
    QFETCH(QString, label);
    QCOMPARE(serial_label_text(QStringLiteral("SN-7"), item1, item2), label);
}

void LabelColoursTest::storedDueDates()
{
    // Both the stored "yyyy-MM-dd hh:mm:ss" string and a QDateTime reduce to their date. A null
    // variant and an empty string give an invalid date.
    QCOMPARE(due_date_of(QStringLiteral("2027-02-28 00:00:00")), QDate(2027, 2, 28));
    QCOMPARE(due_date_of(QDateTime(QDate(2027, 2, 28), QTime(0, 0))), QDate(2027, 2, 28));
    QVERIFY(!due_date_of(QVariant()).isValid());
    QVERIFY(!due_date_of(QString()).isValid());
}

// The macro only needs the class declaration, so the textColour slots defined below it still run.
QTEST_GUILESS_MAIN(LabelColoursTest)
// The label's text is black or white, whichever is readable on the colour.
void LabelColoursTest::textColour_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::black);
    QTest::newRow("silver") << QColor(0xC0, 0xC0, 0xC0) << QColor(Qt::black);
    QTest::newRow("red") << QColor(Qt::red) << QColor(Qt::black);
    QTest::newRow("blue") << QColor(Qt::blue) << QColor(Qt::white);
    QTest::newRow("dark green") << QColor(0, 100, 0) << QColor(Qt::white);
    QTest::newRow("navy") << QColor(0, 0, 128) << QColor(Qt::white);
    // An invalid colour gets black text.
    QTest::newRow("no colour") << QColor() << QColor(Qt::black);
}

void LabelColoursTest::textColour()
{
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QCOMPARE(LabelColours::text_colour_on(background), text);
    // Across the whole range of greys and hues the choice stays readable.
    for (int h = 0; h < 360; h += 15)
        for (int v = 0; v <= 255; v += 15) {
            // There are 24 hues and 18 values from 0 to 255. Each fully saturated colour and the
            // grey of the same value must reach contrast::kReadable with the chosen text colour,
            // and the failure message names that colour.
            const QColor colour = QColor::fromHsv(h, 255, v);
            QVERIFY2(contrast::ratio(colour, LabelColours::text_colour_on(colour)) >= contrast::kReadable,
                     qPrintable(colour.name()));
            const QColor grey(v, v, v);
            QVERIFY2(contrast::ratio(grey, LabelColours::text_colour_on(grey)) >= contrast::kReadable,
                     qPrintable(grey.name()));
        }
}

#include "tst_label_colours.moc"
