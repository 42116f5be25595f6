// libFuzzer entry for the engine. The first byte chooses what the rest is:
//   'B'        BASIC text, compiled and, when it compiles, run;
//   otherwise  assembler text, loaded and run.
// A run is cut short after a few thousand instructions, and messages and questions go nowhere, so every input
// ends quickly. Only the built-ins without side effects outside the process are registered.

#include "script/dbasic.h"
#include "script/dbasic2.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int MaxProgressCalls = 256;   // 16 instructions each

TFuncList &SafeFunctions()
{
    static TFuncList list = [] {
        TFuncList fl;
        RegisterMathFunctions(fl);
        RegisterStringFunctions(fl);
        return fl;
    }();
    return list;
}

void Run(TDBasic &engine)
{
    int calls = 0;
    engine.OnProgress = [&calls](TDBasic *sender) {
        if (++calls >= MaxProgressCalls)
            sender->Stop();
    };
    QStringList output;
    engine.Execute(&output);
}

void RunAssembler(const QString &text)
{
    TDBasic engine;
    engine.LoadAssembler(text.split(u'\n'));
    Run(engine);
}

void RunBasic(const QString &text)
{
    TDBasic engine;
    engine.ShowErrors = false;
    if (engine.CompilePchar(text, &SafeFunctions()) == 0)
        Run(engine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        MaxTextLength = 100'000;   // keeps each input's memory small
        SafeFunctions();
        return true;
    }();
    Q_UNUSED(ready);
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] == 'B')
        RunBasic(text);
    else
        RunAssembler(text);
    return 0;
}
