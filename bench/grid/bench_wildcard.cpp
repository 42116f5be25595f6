// The grid filter's wildcard matcher on hostile patterns, against SQLite's GLOB (the peer) on the same texts.
// Prints each time (median of five, milliseconds) and the ratio. Run by hand: build/bench/grid/bench_wildcard [length]
#include "BenchSupport.h"

#include "platform/grid/WildcardPattern.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// SQLite's GLOB on one text, through a prepared statement (its time to prepare is not counted).
double globTime(sqlite3 *db, const QByteArray &pattern, const QByteArray &text, bool *matched)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT ?1 GLOB ?2", -1, &stmt, nullptr);
    const double ms = median(
        [&] {
            sqlite3_step(stmt);
            *matched = sqlite3_column_int(stmt, 0) != 0;
        },
        [&] {
            sqlite3_reset(stmt);
            sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        });
    sqlite3_finalize(stmt);
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    const int length = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    struct Case { const char *pattern; QString text; };
    const Case cases[] = {
        {"*a*a*a*a*b", QString(length, u'a')},
        {"*a*a*a*a*b", QString(length, u'a') + u'b'},
        {"*a?*a?*a?*a?*a?*a?*c", QString(length, u'a')},
        {"*a?b*a?b*c?", QString(length, u'a')},
        {"o'brien*nm", QStringLiteral("o'brien-1 ") + QString(length, u'/') + QStringLiteral(" nm")},
    };
    std::printf("%-24s %8s %12s %12s %8s\n", "pattern", "length", "ours ms", "GLOB ms", "ratio");
    for (const Case &c : cases) {
        const WildcardPattern pattern(QString::fromLatin1(c.pattern));
        bool ours = false;
        const double oursMs = median([&] { ours = pattern.matches(c.text); });
        bool glob = false;
        const double globMs = globTime(db, QByteArray(c.pattern), c.text.toUtf8(), &glob);
        std::printf("%-24s %8lld %12.4f %12.4f %8.2f%s\n", c.pattern, static_cast<long long>(c.text.size()), oursMs,
                    globMs, globMs > 0 ? oursMs / globMs : 0.0, ours == glob ? "" : "  (results differ!)");
    }
    sqlite3_close(db);
    return 0;
}
