// Time and memory to prepare the gage register (data/GageList.fr3: grouped by location, stretching rows, page
// header and footer with the page count) over N gages (default 10,000) and write it to PDF. The yardstick is the
// sqlite3 command-line tool writing the same rows as CSV. Memory is the peak resident size, and the growth while
// preparing divided by the pages prepared, so it can be seen not to grow beyond what the pages hold.
#include "platform/report/Report.h"
#include "platform/report/ReportDataSource.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const QStringList Fields = {QStringLiteral("gagesn"), QStringLiteral("GageDescription"), QStringLiteral("GageType"),
                            QStringLiteral("GageUser"), QStringLiteral("frequency"), QStringLiteral("duedate"),
                            QStringLiteral("GageLocation")};

void fill(ReportTable &table, int gages)
{
    // Sorted by location, as the grouped grid shows them.
    for (int location = 0; location < 20; ++location)
        for (int i = location; i < gages; i += 20)
            table.addRow({QStringLiteral("GAGE-%1").arg(i, 6, 10, QLatin1Char('0')),
                          QStringLiteral("Digital caliper 0-150 mm, number %1").arg(i), QStringLiteral("Caliper"),
                          QStringLiteral("user%1").arg(i % 50), 12,
                          QDateTime(QDate(2026, i % 12 + 1, i % 28 + 1), QTime()),
                          QStringLiteral("Tool crib %1").arg(location, 2, 10, QLatin1Char('0'))});
}

// The yardstick: the same number of rows written as CSV by the sqlite3 tool.
double sqliteCsvSeconds(const QString &folder, int gages)
{
    const QString db = folder + QStringLiteral("/gages.db");
    sqlite3 *handle = nullptr;
    sqlite3_open(db.toUtf8().constData(), &handle);
    const QByteArray sql = QStringLiteral(
        "CREATE TABLE g (gagesn TEXT, GageDescription TEXT, GageType TEXT, GageUser TEXT, frequency INTEGER, duedate TEXT, "
        "GageLocation TEXT); WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
        "INSERT INTO g SELECT printf('GAGE-%06d', i), 'Digital caliper 0-150 mm, number ' || i, 'Caliper', "
        "'user' || (i % 50), 12, printf('2026-%02d-%02d', i % 12 + 1, i % 28 + 1), printf('Tool crib %02d', i % 20) FROM n")
                               .arg(gages).toUtf8();
    sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    QElapsedTimer timer;
    timer.start();
    QProcess tool;
    tool.setStandardOutputFile(folder + QStringLiteral("/gages.csv"));
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-separator"), QStringLiteral(";"), db,
                                           QStringLiteral("SELECT * FROM g ORDER BY GageLocation")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int gages = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;

    Report report;
    if (!report.loadFromFile(QStringLiteral(TARNWICK_SOURCE_DIR_BENCH "/data/GageList.fr3"))) {
        std::fprintf(stderr, "%s\n", qPrintable(report.errorString()));
        return 1;
    }
    ReportTable table(QStringLiteral("Master Table"), Fields);
    fill(table, gages);
    report.setDataSources({&table});

    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    report.prepare();
    const double prepareSeconds = timer.nsecsElapsed() / 1e9;
    const long prepared = residentKiB();
    const QString pdf = dir.filePath(QStringLiteral("gages.pdf"));
    timer.restart();
    const bool written = report.exportPdf(pdf);
    const double pdfSeconds = timer.nsecsElapsed() / 1e9;
    if (!written) {
        std::fprintf(stderr, "%s\n", qPrintable(report.errorString()));
        return 1;
    }
    const int pages = report.prepared().pageCount();
    const double total = prepareSeconds + pdfSeconds;
    const double yardstick = sqliteCsvSeconds(dir.path(), gages);

    std::printf("gage register, %d gages, %d pages\n", gages, pages);
    std::printf("  prepare        %7.3f s\n", prepareSeconds);
    std::printf("  write PDF      %7.3f s  (%lld KiB)\n", pdfSeconds, QFileInfo(pdf).size() / 1024);
    std::printf("  total          %7.3f s  (goal under 3 s: %s)\n", total, total < 3 ? "met" : "NOT met");
    std::printf("  sqlite3 -csv   %7.3f s  (the same rows as text; report/CSV ratio %.1f)\n", yardstick,
                yardstick > 0 ? total / yardstick : 0.0);
    std::printf("  memory         peak %ld KiB; prepared pages %ld KiB (%.1f KiB a page)\n", peakKiB(),
                prepared - before, pages ? double(prepared - before) / pages : 0.0);
    return 0;
}
