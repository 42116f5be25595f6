// libFuzzer entry for the report template reader and the engine behind it: any bytes either load or fail with a
// message, never crash, never hang. A loaded template prepares over a small data source, exports its text, and
// saves to XML that loads again with the same list of parts it cannot render.

#include "platform/report/Report.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportExport.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);   // fonts for measuring text
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Report report;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!report.reportTemplate().loadFromData(bytes)) {
        Require(!report.reportTemplate().errorString().isEmpty());
        return 0;
    }
    ReportTable rows(QStringLiteral("Gages"), {QStringLiteral("gagesn"), QStringLiteral("duedate"), QStringLiteral("n")});
    for (int i = 0; i < 3; ++i)
        rows.addRow({QStringLiteral("G-%1 [x] <b>").arg(i), QStringLiteral("2027-01-0%1 00:00:00").arg(i + 1), i * 1.5});
    report.setDataSources({&rows});
    report.prepare();
    Require(report.prepared().pageCount() < 10000);
    report_csv(report.prepared());
    report_html(report.prepared(), QStringLiteral("t"));

    Report again;
    Require(again.reportTemplate().loadFromData(report.reportTemplate().saveToData()));
    Require(again.unsupported() == report.unsupported());
    return 0;
}
