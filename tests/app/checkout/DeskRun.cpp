/*
 * Runs one desk of a several-desk check-out test as its own process and adds up what each desk
 * reports. fillDatabase and resetDatabase prepare the shared gage database and log. runDesk opens
 * the same database and collects the gage keys. It waits for the go file, then logs in while a
 * gage read is open, and runs check-outs, check-ins and optional calibration saves, writing one
 * line per step. readDeskOutput parses those lines into a Tally, so the words command and
 * calibrate produce must stay in step with the words it accepts.
 */
#include "DeskRun.h"

#include "../../platform/db/TestBackends.h"

#include "app/data/CalibrationOperations.h"
#include "app/data/CheckOutOperations.h"
#include "app/data/DisplayedFields.h"
#include "app/data/TestPoints.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/security/SecurityManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace desks {

namespace {

// Shared by fillDatabase, which creates the user with it, and runDesk, which logs in with it.
const QString kPassword = QStringLiteral("desk password");
// Each status command takes the first eight keys of a freshly shuffled copy of all kGages keys, so
// commands from different desks overlap on gages.
constexpr int kGagesPerCommand = 8;

// A read of the gage table left open with rows unread, as a window's first rows leave it.
struct OpenRead
{
    Dataset gages;
    explicit OpenRead(Connection &db)
    {
        gages.setConnection(&db);
        gages.setSql(QStringLiteral("SELECT * FROM gagemaster ORDER BY gage_id"));
        // Only the first two rows are fetched on open, so the read stays unfinished for as long as
        // this object lives; the object's lifetime is the span a command overlaps an open read.
        gages.setFirstRead(2);
        gages.open();
    }
};

QString oneLine(QString text)
{
    // Output is parsed line by line, so a multi-line message must become one line or
    // readDeskOutput would see a stray line and report a problem.
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

QList<DisplayedFields::FieldInfo> headerFields(Connection &db)
{
    Dataset header;
    header.setConnection(&db);
    // The condition matches no row, so the open yields only the header's column set for fields_of,
    // without reading data.
    header.setSql(QStringLiteral("SELECT * FROM calibrationheader WHERE 1=0"));
    header.open();
    return DisplayedFields::fields_of(header);
}

QString calibrate(Connection &db, const QList<DisplayedFields::FieldInfo> &fields, qint64 gage, const QDate &day)
{
    CalibrationOperations::Entry entry;
    entry.gageId = gage;
    entry.today = day;
    entry.headerFields = fields;
    entry.results = TestPoints::load_test_points(db, gage);
    // Every test point gets a result, so the entry is complete and a refusal can only come from
    // the database side.
    for (TestPoints::Row &row : entry.results)
        row.result = QStringLiteral("in tolerance");
    try {
        const CalibrationOperations::Outcome outcome = CalibrationOperations::record_calibration(db, entry);
        if (outcome.status == CalibrationOperations::Outcome::Saved)
            return QStringLiteral("cal saved");
        // Both refusal paths start with "cal refused " and add a message, which readDeskOutput
        // needs as a third word.
        return QStringLiteral("cal refused ") + oneLine(outcome.title + QStringLiteral(": ") + outcome.body);
    } catch (const DbError &error) {
        return QStringLiteral("cal refused ") + oneLine(error.message());
    }
}

QString command(Connection &db, const QString &dir, TStatusCommand kind, const QVariantList &ids,
                const QString &user)
{
    StatusCommandRun run;
    run.command = kind;
    run.gageIds = ids;
    run.logPath = logPathIn(dir);
    run.loginName = user;
    const StatusCommandResult result = run_status_command(db, run);
    const QString what = kind == TStatusCommand::CheckOut ? QStringLiteral("out") : QStringLiteral("in");
    // Checked first: gages were changed but log rows are missing, which readDeskOutput rejects.
    if (!result.logError.isEmpty())
        return QStringLiteral("logerror ") + oneLine(missing_log_rows_text(result));
    // A failure that names a gage or follows changes means the command stopped part way, also
    // rejected by readDeskOutput; only a failure with nothing changed is a plain refusal.
    if (result.failed && (result.failedId != 0 || result.changed != 0))
        return QStringLiteral("partial ") + oneLine(status_failure_text(result));
    if (result.failed)
        return QStringLiteral("refused %1 %2").arg(what, oneLine(status_failure_text(result)));
    // An empty log name means the command ran without its log, which readDeskOutput treats as a
    // problem.
    if (result.logName.isEmpty())
        return QStringLiteral("unlogged %1").arg(what);
    QStringList changed;
    for (const QVariant &id : result.changedIds)
        changed << QString::number(id.toLongLong());
    // For example a check-out that changed gages 3, 7 and 12 gives "done out 3 7 12".
    return QStringLiteral("done %1 %2").arg(what, changed.join(QLatin1Char(' ')));
}

}  // namespace

QString logPathIn(const QString &dir)
{
    return dir + QStringLiteral("/CheckedOut.mdb");
}

void touch(const QString &path)
{
    // Only the file's existence matters to runDesk's wait; a failed open is ignored.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("go");
}

void fillDatabase(Connection &db)
{
    for (int i = 1; i <= kGages; ++i) {
        // Serials are zero-padded to two digits, D-01 through D-20.
        QSqlQuery gage = db.select(QStringLiteral("INSERT INTO gagemaster (gagesn, checkedout, UsesSinceCalibration,"
                                                  " frequency, active) VALUES (?, 0, 0, 12, -1)"),
                                   {QStringLiteral("D-%1").arg(i, 2, 10, QLatin1Char('0'))});
        const QVariant id = db.lastInsertId(gage);
        // Two test points per gage give calibrate something to record.
        for (const char *point : {"low", "high"})
            db.exec(QStringLiteral("INSERT INTO testpoints (gage_id, test_point) VALUES (?, ?)"),
                    {id, QString::fromLatin1(point)});
    }
    SecurityManager security;
    security.setConnection(&db);
    // The user runDesk logs in as, under kLoginName.
    security.addUser(kLoginName, QStringLiteral("Desk Clerk"), kPassword, true);
}

void resetDatabase(Connection &db, const QString &logPath)
{
    db.exec(QStringLiteral("UPDATE gagemaster SET checkedout = 0, UsesSinceCalibration = 0"));
    db.exec(QStringLiteral("UPDATE users SET accesscount = 0"));
    db.exec(QStringLiteral("DELETE FROM testpointresults"));
    db.exec(QStringLiteral("DELETE FROM calibrationheader"));
    Connection log;
    // The log file must already exist at logPath; otherwise the process stops.
    if (!log.openSqliteFile(logPath))
        qFatal("the log cannot be opened");
    log.exec(QStringLiteral("DELETE FROM GageCheckOut"));
}

int runDesk(const QString &backend, const QString &dir, int desk, const QString &go, const QString &out, int commands,
            bool calibrations)
{
    QFile file(out);
    // 2 marks a desk that could not write its report, distinct from 0.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 2;
    QTextStream lines(&file);
    Connection db;
    testdb::openSameDatabase(backend, db, dir);
    QVariantList ids;
    QSqlQuery q = db.select(QStringLiteral("SELECT gage_id FROM gagemaster ORDER BY gage_id"));
    while (q.next())
        ids << q.value(0);
    // Releases the key query before the wait and the timed work.
    q.finish();
    const QList<DisplayedFields::FieldInfo> fields = calibrations ? headerFields(db) : QList<DisplayedFields::FieldInfo>();
    // Up to 30000 sleeps of at least 1 ms each, so all desks start close together; after that the
    // desk proceeds without the go file.
    for (int i = 0; i < 30000 && !QFileInfo::exists(go); ++i)
        QThread::msleep(1);
    QElapsedTimer clock;
    clock.start();

    SecurityManager security;
    security.setConnection(&db);
    try {
        // Destroyed at the end of the try block, so the read is open only during login.
        const OpenRead start(db);   // the window's first rows are still being read when the user logs in
        const bool in = security.login(kLoginName, kPassword) == SecurityManager::LoginResult::Success;
        lines << (in ? QStringLiteral("login ok") : QStringLiteral("login refused wrong password")) << '\n';
    } catch (const DbError &error) {
        lines << "login refused " << oneLine(error.message()) << '\n';
    }
    lines.flush();

    // A fixed seed per desk makes each desk's sequence repeatable: desk 3 seeds with 3*7919+17 =
    // 23774.
    QRandomGenerator random(quint32(desk * 7919 + 17));
    for (int i = 0; i < commands; ++i) {
        std::unique_ptr<OpenRead> open;
        try {
            // Even iterations hold an open read through their command; the pointer releases it at
            // the end of the iteration, including on continue.
            if (i % 2 == 0)
                open = std::make_unique<OpenRead>(db);
        } catch (const DbError &error) {
            lines << "refused read " << oneLine(error.message()) << '\n';
            continue;
        }
        // With calibrations on, iterations 3, 7, 11, ... save a calibration instead. The day
        // offset desk*1000+i keeps dates distinct across desks while commands stay under 1000.
        if (calibrations && i % 4 == 3) {
            const qint64 gage = ids.at(random.bounded(int(ids.size()))).toLongLong();
            lines << calibrate(db, fields, gage, QDate(2030, 1, 1).addDays(desk * 1000 + i)) << '\n';
            continue;
        }
        QVariantList some = ids;
        std::shuffle(some.begin(), some.end(), random);
        some = some.mid(0, kGagesPerCommand);
        // Out and in alternate, and desks of opposite parity start on opposite kinds: at i=0 desk
        // 0 checks out while desk 1 checks in.
        const TStatusCommand kind = (i + desk) % 2 == 0 ? TStatusCommand::CheckOut : TStatusCommand::CheckIn;
        lines << command(db, dir, kind, some, security.currentUser()) << '\n';
        lines.flush();
    }
    // Elapsed time from the go signal to the last command, for longestMs.
    lines << "time " << clock.elapsed() << '\n';
    return 0;
}

bool readDeskOutput(const QString &path, Tally *tally)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        tally->problem = QStringLiteral("no output from a desk: ") + path;
        return false;
    }
    auto problem = [tally](const QString &line) {
        tally->problem = line;
        return false;
    };
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString first = words.value(0);
        if (first == QLatin1String("login")) {
            if (words.value(1) != QLatin1String("ok"))
                return problem(line);
            // Only "login ok" counts; any other login line ends reading with a problem.
            ++tally->logins;
        } else if (first == QLatin1String("done")) {
            ++tally->commands;
            ++tally->done;
            for (const QString &id : words.mid(2)) {
                // Keys such as "7 out" count, per gage and kind, the log rows the done commands
                // must have written.
                ++tally->logRows[id + QLatin1Char(' ') + words.at(1)];
                if (words.at(1) == QLatin1String("out"))
                    ++tally->checkOuts;
            }
        } else if (first == QLatin1String("refused") || line.startsWith(QLatin1String("cal refused"))) {
            ++tally->commands;
            // Too few words means a refusal such as "refused out" or "cal refused" carried no
            // message.
            if (words.size() < 3)
                return problem(QStringLiteral("a refusal without a message: ") + line);
            tally->refusals << line;
        } else if (line == QLatin1String("cal saved")) {
            ++tally->commands;
            ++tally->done;
            ++tally->calibrations;
        } else if (first == QLatin1String("time")) {
            // Keeps the slowest desk's time across every file added to the same tally.
            tally->longestMs = qMax(tally->longestMs, words.value(1).toLongLong());
        } else {
            return problem(line);   // stopped half way, log rows missing, or run without its log
        }
    }
    return true;
}

}  // namespace desks
