#pragma once

#include <QString>

struct sqlite3;

// Statements in the Access dialect, made to run on SQLite.
namespace AccessSql {

// Token rewrite that leaves quoted text ('…', "…", […]) alone: #M/D/YYYY[ H:MM[:SS] [AM|PM]]# becomes
// 'YYYY-MM-DD HH:MM:SS', the words true and false become -1 and 0, and calls of Left( and Right( become
// JetLeft( and JetRight( (both words are join keywords to SQLite).
QString rewrite(const QString &sql);

// Registers the Jet functions SQLite lacks on an open handle: JetRight, JetLeft (see rewrite), Mid, Len, InStr,
// UCase, LCase, Now, Year, Month, Day, IIf, Nz, Val, CStr, CInt, CLng, CDbl. Returns false when SQLite refused one.
bool registerFunctions(sqlite3 *handle);

}  // namespace AccessSql
