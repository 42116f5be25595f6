#pragma once

// The stack of the last exception thrown on this thread, recorded at the throw. A handler that catches an
// exception has already unwound the frames that threw it; the crash reporter reads them from here instead.
// This unit stands in for the C++ runtime's __cxa_throw in the program (it records, then throws as usual), so it
// includes no header that declares that function.
namespace crashreport {

// Fills `frames` with the addresses recorded at the last throw on this thread; returns their number (0: none).
int last_throw_site(void **frames, int capacity);

}  // namespace crashreport
