#include "platform/system/ThrowSite.h"

#include <dlfcn.h>
#include <execinfo.h>

namespace {

constexpr int MaxFrames = 64;
thread_local void *t_frames[MaxFrames];
thread_local int t_count = 0;

using ThrowFunction = void (*)(void *, void *, void (*)(void *));

}  // namespace

namespace crashreport {

int last_throw_site(void **frames, int capacity)
{
    const int n = t_count < capacity ? t_count : capacity;
    for (int i = 0; i < n; ++i)
        frames[i] = t_frames[i];
    return n;
}

}  // namespace crashreport

// Every throw of the program passes here: the stack is recorded (a few dozen addresses, no allocation), then the
// runtime's own __cxa_throw does the rest. Throws are rare in this program (errors only), so the cost is not felt.
extern "C" [[noreturn]] void __cxa_throw(void *object, void *type, void (*destructor)(void *))
{
    t_count = backtrace(t_frames, MaxFrames);
    static const auto runtime = reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    runtime(object, type, destructor);
    __builtin_unreachable();
}
