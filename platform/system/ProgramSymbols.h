#pragma once

// The running program's own function names for crash reports. backtrace_symbols names only exported functions;
// functions of internal linkage, lambdas and the like come out as "program(+0x1234)". This reads the executable's
// full symbol table once, when the crash reporter is installed, into a sorted table kept for the life of the
// process, so that a signal handler can look up a return address without allocating or locking. An executable
// without a symbol table (stripped) leaves the table empty, and the reporter falls back to backtrace_symbols.
namespace crashreport::programsymbols {

// Reads the table of /proc/self/exe (once; later calls do nothing).
void load();
// The absolute path of the executable ("" before load or when unknown).
const char *executable();
// The function of the program that holds `address`: its (mangled) name and the offset of `address` into it.
// Async-signal-safe. False when the address lies in no function of the program's table.
bool find(const void *address, const char **name, unsigned long *offset);

}  // namespace crashreport::programsymbols
