/*
 * Checks the pure query helpers behind the overdue list, with no database and no GUI.
 * overdue_horizon_for turns a stored radio choice and a given day into a cutoff date, and
 * overdue_filter and overdue_query_text turn that date into a where clause for the backend kind
 * and dialect. overdue_statement adds, on a non-ODBC backend only, a clause for due dates that are
 * no date. The other slots check the stored-setting-to-radio mapping, locale-free date literals
 * and SQL string quoting.
 */
#include "app/data/OverdueSelection.h"
#include "app/data/SqlDialect.h"

#include <QtTest>

class OverdueFilterTest : public QObject
{
    Q_OBJECT
private slots:
    void filterText_data();
    void filterText();
    void horizon_data();
    void horizon();
    void radio_data();
    void radio();
    void literalsIgnoreLocale();
    void undatedDueDates_data();
    void undatedDueDates();
    void quoting();
};

void OverdueFilterTest::filterText_data()
{
    QTest::addColumn<bool>("odbc");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("byUses");
    QTest::addColumn<QString>("expected");

    // Today is fixed at 27 January 2025 for this table.
    const QString uses = QStringLiteral(" or (UsesSinceCalibration > MaxUses)");
    // Each Row becomes two data rows, one without and one with the uses clause, so one table
    // covers both values of byUses.
    struct Row { const char *name; bool odbc; int dialect; int choice; QString filter; };
    // Worked horizons from 27 Jan 2025: choice 1 or 0 gives 28 Jan, choice 2 gives 3 Feb (27 + 7
    // days), choice 3 gives 27 Feb. The Access kind and ODBC dialects 0 and 1 write #m/d/yyyy#,
    // dialects 2 and 3 write 'yyyy/mm/dd', and dialect 4 wraps that text in TO_DATE.
    const Row rows[] = {
        {"access day", false, 0, 1, "(duedate < #1/28/2025#) and (active <>0) and (frequency > 0)"},
        {"access zero as day", false, 0, 0, "(duedate < #1/28/2025#) and (active <>0) and (frequency > 0)"},
        {"access week", false, 0, 2, "(duedate < #2/3/2025#) and (active <>0) and (frequency > 0)"},
        {"access month", false, 0, 3, "(duedate < #2/27/2025#) and (active <>0) and (frequency > 0)"},
        // The Access kind tests active the same way whatever dialect was derived.
        {"access kind dialect 2", false, 2, 1, "(duedate < #1/28/2025#) and (active <>0) and (frequency > 0)"},
        {"odbc 0 day", true, 0, 1, "(duedate < #1/28/2025#) and (active <>0) and (frequency > 0)"},
        {"odbc 0 week", true, 0, 2, "(duedate < #2/3/2025#) and (active <>0) and (frequency > 0)"},
        {"odbc 0 month", true, 0, 3, "(duedate < #2/27/2025#) and (active <>0) and (frequency > 0)"},
        {"odbc mysql day", true, 2, 1, "(duedate < '2025/01/28') and (active <>0) and (frequency > 0)"},
        {"odbc mysql week", true, 2, 2, "(duedate < '2025/02/03') and (active <>0) and (frequency > 0)"},
        {"odbc mysql month", true, 2, 3, "(duedate < '2025/02/27') and (active <>0) and (frequency > 0)"},
        {"odbc sqlserver day", true, 3, 1, "(duedate < '2025/01/28') and (active <>0) and (frequency > 0)"},
        {"odbc sqlserver month", true, 3, 3, "(duedate < '2025/02/27') and (active <>0) and (frequency > 0)"},
        {"odbc oracle day", true, 4, 1,
         "(duedate < TO_DATE('2025/01/28','yyyy-mm-dd')) and (active <>0) and (frequency > 0)"},
        {"odbc oracle week", true, 4, 2,
         "(duedate < TO_DATE('2025/02/03','yyyy-mm-dd')) and (active <>0) and (frequency > 0)"},
        {"odbc oracle month", true, 4, 3,
         "(duedate < TO_DATE('2025/02/27','yyyy-mm-dd')) and (active <>0) and (frequency > 0)"},
        {"odbc unknown dialect 1", true, 1, 1, "(duedate < #1/28/2025#) and (active <>0) and (frequency > 0)"},
    };
    for (const Row &row : rows) {
        QTest::newRow(row.name) << row.odbc << row.dialect << row.choice << false << row.filter;
        // With byUses the whole filter is bracketed and the uses test is joined with "or", giving
        // "((duedate < ...) and ... (frequency > 0)) or (UsesSinceCalibration > MaxUses)".
        QTest::newRow(qPrintable(QString::fromLatin1(row.name) + QStringLiteral(" uses")))
            << row.odbc << row.dialect << row.choice << true << (QLatin1Char('(') + row.filter + QLatin1Char(')') + uses);
    }
}

void OverdueFilterTest::filterText()
{
    QFETCH(bool, odbc);
    QFETCH(int, dialect);
    QFETCH(int, choice);
    QFETCH(bool, byUses);
    QFETCH(QString, expected);
    // The horizon comes from a fixed day rather than the current date, so the expected strings
    // stay constant.
    const QDate horizon = overdue_horizon_for(choice, QDate(2025, 1, 27));
    QCOMPARE(overdue_filter(odbc, dialect, horizon, byUses), expected);
    // The query text must be exactly the filter behind a fixed "select * from gagemaster where "
    // prefix.
    QCOMPARE(overdue_query_text(odbc, dialect, horizon, byUses), QStringLiteral("select * from gagemaster where ") + expected);
}

void OverdueFilterTest::horizon_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("expected");
    // Choice 0, negative and out-of-range choices all fall back to one day ahead.
    QTest::newRow("day") << 1 << QDate(2025, 8, 27) << QDate(2025, 8, 28);
    QTest::newRow("zero is a day") << 0 << QDate(2025, 8, 27) << QDate(2025, 8, 28);
    QTest::newRow("day over year end") << 1 << QDate(2025, 12, 31) << QDate(2026, 1, 1);
    QTest::newRow("week over month end") << 2 << QDate(2025, 8, 27) << QDate(2025, 9, 3);
    // A month step keeps the day number and clamps to the month's end: 31 Jan 2025 gives 28 Feb,
    // 31 Jan 2024 gives 29 Feb, 31 Mar gives 30 Apr.
    QTest::newRow("month") << 3 << QDate(2025, 8, 27) << QDate(2025, 9, 27);
    QTest::newRow("month clamps to february") << 3 << QDate(2025, 1, 31) << QDate(2025, 2, 28);
    QTest::newRow("month clamps in leap year") << 3 << QDate(2024, 1, 31) << QDate(2024, 2, 29);
    QTest::newRow("month clamps to 30 days") << 3 << QDate(2025, 3, 31) << QDate(2025, 4, 30);
    QTest::newRow("out of range is a day") << 7 << QDate(2025, 8, 27) << QDate(2025, 8, 28);
    QTest::newRow("negative is a day") << -1 << QDate(2025, 8, 27) << QDate(2025, 8, 28);
}

void OverdueFilterTest::horizon()
{
    QFETCH(int, choice);
    QFETCH(QDate, today);
    QFETCH(QDate, expected);
    QCOMPARE(overdue_horizon_for(choice, today), expected);
}

void OverdueFilterTest::radio_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("radio");
    // Stored 0 and 1 both select radio 1, 2 and 3 map to themselves, and 4 or -1 select radio 0.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("4") << 4 << 0;
    QTest::newRow("-1") << -1 << 0;
}

void OverdueFilterTest::radio()
{
    QFETCH(int, stored);
    QFETCH(int, radio);
    QCOMPARE(overdue_radio_for(stored), radio);
}

void OverdueFilterTest::literalsIgnoreLocale()
{
    // A default-constructed QLocale holds the current default; it is restored before any compare
    // so a failing compare cannot leave the German default set for later slots.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));   // day first, dot separator
    const QDate date(2025, 8, 7);
    const QString access = SqlDialect::accessDateLiteral(date);
    const QString iso = date_to_iso_slash(date);
    QLocale::setDefault(saved);
    // Under a day-first German default, 7 Aug 2025 must still give month-first "8/7/2025" without
    // zero padding, and "2025/08/07" zero-padded.
    QCOMPARE(access, QStringLiteral("8/7/2025"));
    QCOMPARE(iso, QStringLiteral("2025/08/07"));
}

void OverdueFilterTest::quoting()
{
    // Each embedded single quote is doubled and the result wrapped in quotes; a null string gives
    // ''.
    QCOMPARE(sql_quoted(QStringLiteral("2025/08/27")), QStringLiteral("'2025/08/27'"));
    QCOMPARE(sql_quoted(QStringLiteral("O'Brien's")), QStringLiteral("'O''Brien''s'"));
    QCOMPARE(sql_quoted(QString()), QStringLiteral("''"));
}

void OverdueFilterTest::undatedDueDates_data()
{
    QTest::addColumn<bool>("odbc");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<bool>("withUndated");
    // Every non-ODBC row expects the extra clause whatever dialect is passed; every ODBC row
    // expects the statement unchanged.
    QTest::newRow("sqlite file") << false << 0 << true;
    QTest::newRow("sqlite file, dialect 2") << false << 2 << true;
    QTest::newRow("odbc 0") << true << 0 << false;
    QTest::newRow("odbc mysql") << true << 2 << false;
    QTest::newRow("odbc sqlserver") << true << 3 << false;
    QTest::newRow("odbc oracle") << true << 4 << false;
}

// On an SQLite file a due date that is no date is listed as due; typed date columns elsewhere keep the statement.
void OverdueFilterTest::undatedDueDates()
{
    QFETCH(bool, odbc);
    QFETCH(int, dialect);
    QFETCH(bool, withUndated);
    const QDate horizon = overdue_horizon_for(1, QDate(2025, 1, 27));
    // Both values of byUses are checked for each row.
    for (bool byUses : {false, true}) {
        const QString plain = overdue_query_text(odbc, dialect, horizon, byUses);
        const QString statement = overdue_statement(odbc, dialect, horizon, byUses);
        if (!withUndated) {
            QCOMPARE(statement, plain);
            continue;
        }
        // The clause is appended after the whole plain text, uses test included, and selects a
        // non-null, non-blank duedate that julianday cannot read, still only for active gages with
        // frequency > 0.
        QCOMPARE(statement, plain + QStringLiteral(" or ((duedate is not null) and (trim(duedate) <> '') and (julianday(duedate) is null)"
                                                   " and (active <>0) and (frequency > 0))"));
    }
}

QTEST_GUILESS_MAIN(OverdueFilterTest)
#include "tst_overdue_filter.moc"
