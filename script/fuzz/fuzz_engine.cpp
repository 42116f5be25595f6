// libFuzzer entry for the engine. The first byte chooses what the rest is:
//   'B'        BASIC text, compiled and, when it compiles, run;
//   otherwise  assembler text, loaded and run.
// A run is cut short after a few thousand instructions, and messages and questions go nowhere, so every input
// ends quickly. A program that calls a built-in reaching outside the process (files, clipboard, message boxes,
// pauses) is loaded but not run: the routine table is shared by the process, and a compile registers them all.

#include "script/dbasic.h"
#include "script/dbasic2.h"

#include <QSet>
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

// Identifiers of the built-ins a fuzzed program may call.
const QSet<qint32> &SafeIds()
{
    static const QSet<qint32> ids = [] {
        QSet<qint32> set;
        for (qsizetype k = 0; k < SafeFunctions().Count(); ++k)
            set.insert(SafeFunctions().Id(k));
        TFuncList misc;
        RegisterMiscFunctions(misc);
        for (const char *key : {"count@$", "item$@$n", "number@#", "pointer#@n"})
            set.insert(misc.Id(misc.IndexOf(QString::fromLatin1(key))));
        return set;
    }();
    return ids;
}

bool OnlySafeCalls(const QStringList &asmText)
{
    TAsmParser parser;
    QString text;
    qint32 pos = 0;
    TAsmToken tok = atkNull;
    for (const QString &line : asmText) {
        parser.LoadLine(line);
        parser.Advance(text, pos, tok);
        if (tok != atkCallex && tok != atkCallexs && tok != atkCallexi)
            continue;
        parser.Advance(text, pos, tok);
        if (tok == atkNumber && !SafeIds().contains(text.toInt()))
            return false;
    }
    return true;
}

void Run(TDBasic &engine)
{
    if (!OnlySafeCalls(engine.asmsource))
        return;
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
        SafeIds();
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
