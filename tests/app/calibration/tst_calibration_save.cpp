// Recording a calibration on a real back end: the header, its results and the gage's new due date and use count in
// one transaction; refusals that write nothing; test points and results matched by key; and a process killed with
// SIGKILL in the middle of saves, which must leave every calibration whole or absent.
// Built once per back end (TARNWICK_BACKEND): an SQLite file, and MariaDB through ODBC.
#include "app/data/CalibrationOperations.h"
#include "app/data/DisplayedFields.h"
#include "app/data/TestPoints.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "tests/platform/db/TestBackends.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>
#include <thread>
#include <sys/types.h>

using namespace CalibrationOperations;

namespace {

// Each child save writes exactly this many results, and the check after the kill expects headers
// times this count in testpointresults.
constexpr int childPoints = 40;   // results per calibration in the kill test

// The condition is never true, so the dataset opens with the calibrationheader columns and no
// rows; fields_of then lists those columns as the header fields a save may fill.
QList<DisplayedFields::FieldInfo> header_fields(Connection &c)
{
    Dataset header;
    header.setConnection(&c);
    header.setSql(QStringLiteral("select * from calibrationheader where 1=0"));
    header.open();
    return DisplayedFields::fields_of(header);
}

// The active flag is stored as -1 for true and 0 for false. The new gage key comes from
// lastInsertId on this same insert query.
qint64 add_gage(Connection &c, const QString &serial, const QVariant &frequency, int uses, bool active = true)
{
    QSqlQuery q = c.select(QStringLiteral("INSERT INTO gagemaster (gagesn, frequency, UsesSinceCalibration, active)"
                                          " VALUES (?, ?, ?, ?)"),
                           {serial, frequency, uses, active ? -1 : 0});
    return c.lastInsertId(q).toLongLong();
}

qint64 add_point(Connection &c, qint64 gage, const QString &name)
{
    QSqlQuery q = c.select(QStringLiteral("INSERT INTO testpoints (gage_id, test_point) VALUES (?, ?)"), {gage, name});
    return c.lastInsertId(q).toLongLong();
}

// Used both for COUNT(*) queries and for reading one integer column, such as UsesSinceCalibration.
int count(Connection &c, const QString &sql, const QVariantList &values = {})
{
    return c.scalar(sql, values).toInt();
}

// Whatever value the back end returns goes through Field::toDateTime, and only the date part is
// kept, so the comparisons ignore any time of day.
QDate stored_date(Connection &c, const QString &sql, const QVariantList &values)
{
    return Field::toDateTime(c.scalar(sql, values)).date();
}

// The child of the kill test: saves calibrations one after the other until it is killed.
int run_save_child(const QString &backend, const QString &target, qint64 gage)
{
    // The child opens its own connection to the same target as the parent: the MariaDB DSN file or
    // the SQLite file.
    Connection c;
    QString error;
    const bool open = backend == QLatin1String("mariadb") ? c.openDsnFile(target, &error)
                                                          : c.openSqliteFile(target, &error);
    if (!open) {
        fprintf(stderr, "child: %s\n", qPrintable(error));
        // Exit code 2 tells the parent that opening failed; the parent then reports the child's
        // stderr, because no "saved" line ever arrives.
        return 2;
    }
    // The test points are read once; each pass copies them into entry.results, so every save
    // writes all childPoints results.
    const QList<TestPoints::Row> points = TestPoints::load_test_points(c, gage);
    Entry entry;
    entry.gageId = gage;
    entry.headerFields = header_fields(c);
    // The loop has no exit: only opening failure returns, and the process otherwise ends by
    // SIGKILL from the parent.
    for (int i = 0;; ++i) {
        // Calibration i is dated 2030-01-01 plus i days, so a new child starts again from 1
        // January and dates repeat across rounds.
        entry.today = QDate(2030, 1, 1).addDays(i);
        entry.results = points;
        for (TestPoints::Row &row : entry.results)
            row.result = QStringLiteral("r%1").arg(i);
        record_calibration(c, entry);
        fprintf(stdout, "saved %d\n", i);
        // Without the flush, stdout to a pipe stays buffered and the parent would never see the
        // "saved" line it waits for.
        fflush(stdout);
    }
}

}  // namespace

class CalibrationSaveTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveWithResults_data();
    void saveWithResults();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void emptyDateItemStoresTheDueDateBase();
    void activateInTheSameTransaction();
    void failedStatementRollsBack();
    void resultsByKey();
    void deletingRemovesResults();
    void compiledTestPoints();
    void killDuringSaveLeavesAllOrNothing();
    void savesAtOnceNeverWaitInACircle_data();
    void savesAtOnceNeverWaitInACircle();

private:
    // Builds an entry for a gage that is dated 2025-01-31 and has the header fields read from c_.
    // Items and results are left for each test to fill.
    Entry entry_for(const QVariant &gage);
    QTemporaryDir dir_;
    Connection c_;
    // The back end is fixed when the test is built, so one binary tests one back end.
    QString backend_ = QStringLiteral(TARNWICK_BACKEND);
    QString target_;   // what a child process opens: the SQLite file or the MariaDB file DSN
};

// Runs before each test function and each data row, so every case opens a new database under dir_.
void CalibrationSaveTest::init()
{
    QString why;
    c_.close();
    // A back end that cannot be opened skips the test rather than failing it; why carries the
    // reason.
    if (!testdb::openBackend(backend_, c_, dir_.path(), &why))
        QSKIP(qPrintable(why));
    // Child processes cannot share c_, so the kill test and the second desk reopen the database
    // through target_.
    target_ = backend_ == QLatin1String("mariadb") ? testdb::mariadbDsn(&why)
                                                  : dir_.path() + QLatin1Char('/') + backend_ + QStringLiteral(".mdb");
}

void CalibrationSaveTest::cleanup()
{
    c_.close();
}

Entry CalibrationSaveTest::entry_for(const QVariant &gage)
{
    Entry entry;
    entry.gageId = gage;
    entry.today = QDate(2025, 1, 31);
    entry.headerFields = header_fields(c_);
    return entry;
}

void CalibrationSaveTest::saveWithResults_data()
{
    QTest::addColumn<QString>("dateText");     // the date item's text ("" none typed)
    QTest::addColumn<QVariant>("frequency");
    QTest::addColumn<QDate>("calibrated");
    QTest::addColumn<QDate>("due");
    // With no date text the calibration date is entry.today, 2025-01-31; one month on gives 28
    // February because February has no 31st.
    QTest::newRow("31 Jan + 1 month") << QString() << QVariant(1) << QDate(2025, 1, 31) << QDate(2025, 2, 28);
    QTest::newRow("leap year") << QStringLiteral("2024-01-31") << QVariant(1) << QDate(2024, 1, 31) << QDate(2024, 2, 29);
    QTest::newRow("12 months") << QStringLiteral("2025-03-15") << QVariant(12) << QDate(2025, 3, 15) << QDate(2026, 3, 15);
    // A frequency of 0 or none leaves the due date equal to the calibration date instead of adding
    // months.
    QTest::newRow("frequency 0") << QString() << QVariant(0) << QDate(2025, 1, 31) << QDate(2025, 1, 31);
    QTest::newRow("frequency empty") << QString() << QVariant() << QDate(2025, 1, 31) << QDate(2025, 1, 31);
}

void CalibrationSaveTest::saveWithResults()
{
    QFETCH(QString, dateText);
    QFETCH(QVariant, frequency);
    QFETCH(QDate, calibrated);
    QFETCH(QDate, due);
    // The gage starts with 7 uses since calibration; after the save these 7 move into the header's
    // NumUses and the gage count goes back to 0.
    const qint64 gage = add_gage(c_, QStringLiteral("G-1"), frequency, 7);
    const qint64 a = add_point(c_, gage, QStringLiteral("A"));
    const qint64 b = add_point(c_, gage, QStringLiteral("B"));
    Entry entry = entry_for(gage);
    // The item's date value is entry.today; a typed text such as 2024-01-31 decides the stored
    // calibration date instead.
    entry.items = {{QStringLiteral("CalibrationDate"), EditorRow::Date, dateText, entry.today}};
    entry.results = TestPoints::load_test_points(c_, gage);
    QCOMPARE(entry.results.size(), 2);
    entry.results[0].result = QStringLiteral("0.501");
    entry.results[1].result = QString();   // an empty result is stored as such

    const Outcome outcome = record_calibration(c_, entry);
    QCOMPARE(outcome.status, Outcome::Saved);
    QCOMPARE(outcome.dueDate, due);
    QCOMPARE(stored_date(c_, QStringLiteral("SELECT calibrationdate FROM calibrationheader WHERE calibration_id = ?"),
                         {outcome.calibrationId}),
             calibrated);
    QCOMPARE(stored_date(c_, QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = ?"), {gage}), due);
    QCOMPARE(count(c_, QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gage_id = ?"), {gage}), 0);
    QCOMPARE(count(c_, QStringLiteral("SELECT NumUses FROM calibrationheader WHERE calibration_id = ?"),
                   {outcome.calibrationId}), 7);
    QCOMPARE(c_.scalar(QStringLiteral("SELECT result FROM testpointresults WHERE calibration_id = ? AND testpoint_id = ?"),
                       {outcome.calibrationId, a}).toString(), QStringLiteral("0.501"));
    // Point B's empty result still gets its own row, so the count is 1 and not 0.
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = ? AND testpoint_id = ?"),
                   {outcome.calibrationId, b}), 1);
}

void CalibrationSaveTest::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("noKey");
    QTest::addColumn<QString>("title");
    // One character more than the VARCHAR(100) remark column that the test adds before saving.
    const QString tooLong(101, QLatin1Char('x'));
    // The gage id is left null here, and the save is refused before any header field is checked.
    QTest::newRow("no key") << QString() << QString() << true << QStringLiteral("Save Gage");
    QTest::newRow("text longer than its field") << QStringLiteral("remark") << tooLong << false
                                                 << QStringLiteral("Error: String to big for field");
    QTest::newRow("not a number") << QStringLiteral("NumUses") << QStringLiteral("twelve") << false
                                  << QStringLiteral("Error: Value not valid for field NumUses");
    QTest::newRow("not a date") << QStringLiteral("calibrationdate") << QStringLiteral("31/31/2025") << false
                                << QStringLiteral("Error: Value not valid for field calibrationdate");
    QTest::newRow("missing field") << QStringLiteral("nosuchfield") << QStringLiteral("1") << false
                                   << QStringLiteral("Field \"nosuchfield\" not found");
}

void CalibrationSaveTest::refusalsWriteNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, noKey);
    QFETCH(QString, title);
    // Adds a column of known width, so the length check has a text field to refuse.
    c_.exec(QStringLiteral("ALTER TABLE calibrationheader ADD remark VARCHAR(100)"));
    const qint64 gage = add_gage(c_, QStringLiteral("G-1"), 12, 3);
    add_point(c_, gage, QStringLiteral("A"));
    Entry entry = entry_for(noKey ? QVariant() : QVariant(gage));
    entry.gageId = noKey ? QVariant() : QVariant(gage);
    entry.headerFields = header_fields(c_);
    if (!field.isEmpty())
        entry.items = {{field, EditorRow::Text, text, {}}};
    entry.results = TestPoints::load_test_points(c_, gage);
    // The single point A makes results non-empty, so a refusal must also keep this result from
    // being written.
    entry.results[0].result = QStringLiteral("x");

    const Outcome outcome = record_calibration(c_, entry);
    QCOMPARE(outcome.status, Outcome::Refused);
    QCOMPARE(outcome.title, title);
    // Each refusal must leave every table as it was: no header, no result, the use count still 3
    // and the due date still null.
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM calibrationheader")), 0);
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults")), 0);
    QCOMPARE(count(c_, QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gage_id = ?"), {gage}), 3);
    QVERIFY(c_.scalar(QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = ?"), {gage}).isNull());
}

void CalibrationSaveTest::emptyDateItemStoresTheDueDateBase()
{
    const qint64 gage = add_gage(c_, QStringLiteral("G-1"), 1, 0);
    Entry entry = entry_for(gage);
    // The user picked 10 March in the calendar, then cleared the text: the date value still counts.
    entry.items = {{QStringLiteral("calibrationdate"), EditorRow::Date, QString(), QDate(2025, 3, 10)}};
    const Outcome outcome = record_calibration(c_, entry);
    QCOMPARE(outcome.status, Outcome::Saved);
    QCOMPARE(stored_date(c_, QStringLiteral("SELECT calibrationdate FROM calibrationheader WHERE calibration_id = ?"),
                         {outcome.calibrationId}),
             QDate(2025, 3, 10));
    QCOMPARE(outcome.dueDate, QDate(2025, 4, 10));
}

void CalibrationSaveTest::activateInTheSameTransaction()
{
    // The gage is created inactive, and the save itself must switch it on.
    const qint64 gage = add_gage(c_, QStringLiteral("G-1"), 12, 0, false);
    QVERIFY(!gage_is_active(c_, gage));
    Entry entry = entry_for(gage);
    entry.activate = true;
    QCOMPARE(record_calibration(c_, entry).status, Outcome::Saved);
    QVERIFY(gage_is_active(c_, gage));
}

// A statement that fails after the header was written leaves neither the header nor the activation behind.
void CalibrationSaveTest::failedStatementRollsBack()
{
    const qint64 gage = add_gage(c_, QStringLiteral("G-1"), 12, 4, false);
    add_point(c_, gage, QStringLiteral("A"));
    Entry entry = entry_for(gage);
    entry.activate = true;
    entry.results = TestPoints::load_test_points(c_, gage);
    // With the results table gone, writing results fails after the header and the activation are
    // already written, so the rollback must undo both.
    c_.exec(QStringLiteral("DROP TABLE testpointresults"));
    QVERIFY_THROWS_EXCEPTION(DbError, record_calibration(c_, entry));
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM calibrationheader")), 0);
    QVERIFY(!gage_is_active(c_, gage));
    // The use count of 4 is unchanged, so the reset of the gage's count is rolled back too.
    QCOMPARE(count(c_, QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gage_id = ?"), {gage}), 4);
}

// Results find their rows by key: a point added later (sorting first) leaves the old results in their own rows,
// and a point with an empty name gets a row but no stored result.
void CalibrationSaveTest::resultsByKey()
{
    const qint64 gage = add_gage(c_, QStringLiteral("G-1"), 12, 0);
    const qint64 m = add_point(c_, gage, QStringLiteral("M"));
    const qint64 z = add_point(c_, gage, QStringLiteral("Z"));
    add_point(c_, gage, QString());
    Entry entry = entry_for(gage);
    entry.results = TestPoints::load_test_points(c_, gage);
    // Three points are loaded, but only two results are stored: the point with an empty name gets
    // none.
    QCOMPARE(entry.results.size(), 3);
    for (TestPoints::Row &row : entry.results)
        row.result = row.name.isEmpty() ? QStringLiteral("lost") : QStringLiteral("at ") + row.name;
    const Outcome outcome = record_calibration(c_, entry);
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = ?"),
                   {outcome.calibrationId}), 2);

    add_point(c_, gage, QStringLiteral("A"));   // added after the calibration
    QList<TestPoints::Row> rows = TestPoints::load_test_points(c_, gage);
    TestPoints::load_test_point_results(c_, outcome.calibrationId, rows);
    QStringList shown;
    for (const TestPoints::Row &row : rows)
        shown << row.name + QLatin1Char('=') + row.result;
    // load_test_points lists the empty name first, then A, M and Z. A and the empty name show no
    // result, and M and Z find theirs by testpoint key, not by position.
    QCOMPARE(shown, (QStringList{"=", "A=", "M=at M", "Z=at Z"}));
    // m and z only name the points; the check goes through the listed names.
    Q_UNUSED(m);
    Q_UNUSED(z);
}

void CalibrationSaveTest::deletingRemovesResults()
{
    const qint64 gage = add_gage(c_, QStringLiteral("G-1"), 12, 0);
    const qint64 a = add_point(c_, gage, QStringLiteral("A"));
    add_point(c_, gage, QStringLiteral("B"));
    Entry entry = entry_for(gage);
    entry.results = TestPoints::load_test_points(c_, gage);
    // The same entry is saved twice, giving two calibrations with two results each: four rows.
    const qint64 first = record_calibration(c_, entry).calibrationId;
    const qint64 second = record_calibration(c_, entry).calibrationId;
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults")), 4);

    // Removes A's result from both calibrations, leaving B's two results.
    TestPoints::delete_test_point(c_, a);   // from every calibration
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE testpoint_id = ?"), {a}), 0);
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpoints WHERE testpoint_id = ?"), {a}), 0);
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults")), 2);

    // Removes the first header and its remaining B result; the second calibration keeps its one
    // row.
    TestPoints::delete_calibration(c_, first);
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = ?"), {first}), 0);
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM calibrationheader")), 1);
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = ?"), {second}), 1);
}

void CalibrationSaveTest::compiledTestPoints()
{
    const qint64 gage = add_gage(c_, QStringLiteral("G-1"), 12, 0);
    add_point(c_, gage, QStringLiteral("B"));
    add_point(c_, gage, QString());
    add_point(c_, gage, QStringLiteral("A"));
    Entry entry = entry_for(gage);
    entry.results = TestPoints::load_test_points(c_, gage);
    for (TestPoints::Row &row : entry.results)
        row.result = QStringLiteral("r") + row.name;
    const qint64 id = record_calibration(c_, entry).calibrationId;

    Dataset compiled;
    // An in-memory dataset with four columns; build_compiled_test_points fills it for one
    // calibration.
    compiled.setFieldDefs({{QStringLiteral("id"), Field::Integer, 0, true},
                           {QStringLiteral("testpoint"), Field::Text, 100, false},
                           {QStringLiteral("result"), Field::Text, 100, false},
                           {QStringLiteral("calibration_id"), Field::Integer, 0, false}});
    compiled.open();
    for (int pass = 0; pass < 2; ++pass)   // a second build replaces the first
        TestPoints::build_compiled_test_points(c_, compiled, id);
    // All three points are listed, including the empty-named one that has no stored result, and
    // the second pass did not double the rows.
    QCOMPARE(compiled.recordCount(), 3);
    QStringList listed;
    for (compiled.first(); !compiled.eof(); compiled.next()) {
        listed << compiled.fieldByName(QStringLiteral("testpoint")).asString() + QLatin1Char('=')
                      + compiled.fieldByName(QStringLiteral("result")).asString();
        QCOMPARE(compiled.fieldByName(QStringLiteral("calibration_id")).asInteger(), id);
    }
    // Sorted because the check does not depend on the dataset's row order; the empty name with no
    // result shows as "=".
    listed.sort();
    QCOMPARE(listed, (QStringList{"=", "A=rA", "B=rB"}));
}

void CalibrationSaveTest::killDuringSaveLeavesAllOrNothing()
{
    const qint64 gage = add_gage(c_, QStringLiteral("K-1"), 1, 0);
    for (int i = 0; i < childPoints; ++i)
        add_point(c_, gage, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')));
    c_.close();   // the child is the only writer

    for (int round = 0; round < 4; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNWICK_SAVE_CHILD"), backend_ + QLatin1Char('|') + target_ + QLatin1Char('|')
                                                              + QString::number(gage));
        child.setProcessEnvironment(env);
        // The child is this same test binary; the TARNWICK_SAVE_CHILD variable makes main run
        // run_save_child instead of the tests.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Let a few saves finish, then kill in the middle of one at a varying moment.
        QByteArray output;
        // Each read waits up to 20 seconds; reading stops at the first "saved", so at least one
        // calibration is surely stored.
        while (!output.contains("saved") && child.waitForReadyRead(20000))
            output += child.readAllStandardOutput();
        QVERIFY2(output.contains("saved"), child.readAllStandardError().constData());
        // Waits 37, 74, 111 and then 148 ms across the four rounds, so each kill lands at a
        // different point of a save.
        QTest::qWait(37 * (round + 1));
        // The child never exits by itself, so a stopped child here means it failed.
        QCOMPARE(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
    }

    QString error;
    Connection check;
    QVERIFY2(backend_ == QLatin1String("mariadb") ? check.openDsnFile(target_, &error)
                                                  : check.openSqliteFile(target_, &error),
             qPrintable(error));
    const int headers = count(check, QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE gage_id = ?"), {gage});
    QVERIFY(headers > 0);
    // The results only ever come from the child's saves, so a whole-or-nothing save gives exactly
    // 40 per header.
    QCOMPARE(count(check, QStringLiteral("SELECT COUNT(*) FROM testpointresults")), headers * childPoints);
    QCOMPARE(count(check, QStringLiteral("SELECT COUNT(*) FROM calibrationheader h WHERE (SELECT COUNT(*) FROM"
                                         " testpointresults r WHERE r.calibration_id = h.calibration_id) <> ?"),
                   {childPoints}), 0);
    // The gage's due date belongs to the last stored calibration (the highest key: every child starts its dates
    // again from the same day): header and gage were written together.
    const QDate newest = stored_date(check, QStringLiteral("SELECT calibrationdate FROM calibrationheader WHERE"
                                                           " calibration_id = (SELECT MAX(calibration_id) FROM"
                                                           " calibrationheader)"), {});
    // The gage frequency is 1, so the stored due date must be one month after the newest
    // calibration date.
    QCOMPARE(stored_date(check, QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = ?"), {gage}),
             newest.addMonths(1));
}

// On a server, a calibration recorded while another desk saves the results of the newest calibration: the other
// desk's results wait for nothing of this save, so the two never wait for each other in a circle (the server would
// undo one of them as a deadlock). This save waits for the other desk's commit and is then saved whole.
void CalibrationSaveTest::savesAtOnceNeverWaitInACircle_data()
{
    QTest::addColumn<int>("results");   // results of the calibration recorded meanwhile
    QTest::newRow("one result") << 1;
    QTest::newRow("three results") << 3;
}

void CalibrationSaveTest::savesAtOnceNeverWaitInACircle()
{
    // The reason given to QSKIP is what the test report shows for the file back end.
    if (backend_ != QLatin1String("mariadb"))
        QSKIP("on the file one save holds the whole file: two saves never wait for each other");
    QFETCH(int, results);
    // Reads the server-wide InnoDB deadlock counter; -1 means no row came back.
    auto deadlocks = [this] {
        QSqlQuery q = c_.select(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_deadlocks'"));
        return q.next() ? q.value(1).toLongLong() : -1;
    };
    // The first gage holds the newest calibration that the other desk rewrites; the second gage is
    // calibrated meanwhile, with `results` points.
    const qint64 first = add_gage(c_, QStringLiteral("G-1"), 12, 0), second = add_gage(c_, QStringLiteral("G-2"), 12, 0);
    add_point(c_, first, QStringLiteral("A"));
    for (int i = 0; i < results; ++i)
        add_point(c_, second, QStringLiteral("P%1").arg(i));
    Entry earlier = entry_for(first);
    earlier.results = TestPoints::load_test_points(c_, first);
    const Outcome newest = record_calibration(c_, earlier);
    QCOMPARE(newest.status, Outcome::Saved);
    const qint64 before = deadlocks();
    QVERIFY(before >= 0);

    // The other desk is saving the newest calibration's results: the old ones are gone, the new ones still to come.
    Connection other;
    QVERIFY(other.openDsnFile(target_));
    // The transaction stays open across the thread's save, so the locks taken by the next call are
    // held until commit.
    other.beginTransaction();
    // An empty list removes the newest calibration's old results, matching the comment above.
    TestPoints::save_test_point_results(other, newest.calibrationId, {});
    std::optional<Outcome> saved;
    QString failure;
    // The thread calibrates the second gage on its own connection, while this thread keeps the
    // other desk's transaction open.
    std::thread desk([&] {
        Connection c;
        if (!c.openDsnFile(target_)) {
            failure = QStringLiteral("cannot open");
            return;
        }
        Entry entry;
        entry.gageId = second;
        entry.today = QDate(2025, 1, 31);
        entry.headerFields = header_fields(c);
        entry.results = TestPoints::load_test_points(c, second);
        try {
            saved = record_calibration(c, entry);
        } catch (const DbError &error) {
            failure = error.message();
        }
    });
    // Until this save writes its results (there it waits for the other desk), or is done.
    for (int i = 0; i < 3000 && !saved && failure.isEmpty(); ++i) {
        if (c_.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST"
                                     " WHERE INFO LIKE 'INSERT INTO testpointresults%'")).toInt() > 0)
            break;
        QThread::msleep(10);
    }
    QString otherFailure;
    try {
        // Writes point A's result again and commits, releasing the locks the thread's insert may
        // wait for.
        TestPoints::add_test_point_results(other, newest.calibrationId, earlier.results);
        other.commit();
    } catch (const DbError &error) {
        otherFailure = error.message();
        other.rollback();
    }
    desk.join();
    // Neither side may have been chosen as a deadlock victim, and the server's deadlock counter
    // must not have moved.
    QVERIFY2(otherFailure.isEmpty(), qPrintable(otherFailure));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(saved && saved->status == Outcome::Saved);
    QCOMPARE(deadlocks(), before);
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = ?"),
                   {saved->calibrationId}),
             results);
    // The newest calibration ends with just point A's result, written by the other desk.
    QCOMPARE(count(c_, QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = ?"),
                   {newest.calibrationId}),
             1);
}

int main(int argc, char *argv[])
{
    // Set only by the kill test for its child process; the value is backend, target and gage id
    // joined by '|'.
    const QString child = qEnvironmentVariable("TARNWICK_SAVE_CHILD");
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        const QStringList parts = child.split(QLatin1Char('|'));
        // A missing part becomes an empty string, and an empty gage text becomes 0.
        return run_save_child(parts.value(0), parts.value(1), parts.value(2).toLongLong());
    }
    QCoreApplication app(argc, argv);
    CalibrationSaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calibration_save.moc"
