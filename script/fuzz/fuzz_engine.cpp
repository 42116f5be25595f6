// libFuzzer entry for the engine. The first byte chooses what the rest is:
//   'B'        BASIC text, compiled and, when it compiles, run;
//   otherwise  assembler text, loaded and run.
// A run is cut short after a few thousand instructions, and messages and questions are only recorded, so every
// input ends quickly. A program that calls a built-in reaching outside the process (files, clipboard, message
// boxes, pauses) is loaded but not run: the routine table is shared by the process, and a compile registers them all.
// The first run counts every instruction (a progress event is set), so the machine runs each on its own. A program
// that ends by itself then runs once more in a fresh engine without the event, where the machine runs its fused
// instructions: output, messages, line and variables must come out the same, or the input is reported.

#include "script/ScriptUi.h"
#include "script/dbasic.h"
#include "script/dbasic1.h"
#include "script/dbasic2.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// Identifiers of the built-ins whose results differ from run to run.
const QSet<qint32> &RandomIds()
{
    static const QSet<qint32> ids = [] {
        QSet<qint32> set;
        for (const char *key : {"rnd@n", "rnd@"})
            set.insert(SafeFunctions().Id(SafeFunctions().IndexOf(QString::fromLatin1(key))));
        return set;
    }();
    return ids;
}

// The identifiers a program calls (CALLEX with a number operand).
QSet<qint32> CalledIds(const QStringList &asmText)
{
    QSet<qint32> ids;
    TAsmParser parser;
    for (const QString &line : asmText) {
        parser.LoadLine(line);
        const TAsmToken tok = parser.Scan().kind;
        if (tok != atkCallex && tok != atkCallexs && tok != atkCallexi)
            continue;
        const TAsmTokenView operand = parser.Scan();
        if (operand.kind == atkNumber)
            ids.insert(operand.text.toInt());
    }
    return ids;
}

// Keeps the messages of a run; questions are cancelled.
class TRecordingUi final : public TScriptUi
{
public:
    void ShowMessage(const QString &text) override { messages.append(text); }
    bool InputBox(const QString &, const QString &, QString &) override { return false; }
    QString ClipboardText() override { return {}; }
    void SetClipboardText(const QString &) override {}

    QStringList messages;
};

struct TOutcome
{
    QStringList output;
    QStringList messages;
    int line = 0;
    std::vector<TAsmData> variables;
};

bool SameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same(const TOutcome &x, const TOutcome &y)
{
    if (x.output != y.output || x.messages != y.messages || x.line != y.line || x.variables.size() != y.variables.size())
        return false;
    for (size_t v = 0; v < x.variables.size(); ++v)
        if (!SameNumber(x.variables[v].n, y.variables[v].n) || x.variables[v].p != y.variables[v].p
            || x.variables[v].s != y.variables[v].s)
            return false;
    return true;
}

TOutcome Execute(TDBasic &engine, TRecordingUi &ui)
{
    TOutcome o;
    ui.messages.clear();
    engine.Execute(&o.output);
    o.messages = ui.messages;
    o.line = engine.LastLine();
    o.variables = engine.bm->exec->datamem;
    return o;
}

void Run(TDBasic &engine, TRecordingUi &ui)
{
    const QSet<qint32> called = CalledIds(engine.asmsource.toStringList());
    for (qint32 id : called)
        if (!SafeIds().contains(id))
            return;
    int calls = 0;
    bool cut = false;
    engine.OnProgress = [&calls, &cut](TDBasic *sender) {
        if (++calls >= MaxProgressCalls) {
            cut = true;
            sender->Stop();
        }
    };
    const TOutcome plain = Execute(engine, ui);
    if (cut || called.intersects(RandomIds()))
        return;
    TDBasic fresh;
    fresh.LoadAssembler(engine.asmsource.toStringList());
    if (!Same(plain, Execute(fresh, ui)))
        std::abort();   // the fused instructions did not do what the plain ones did
}

void RunAssembler(const QString &text)
{
    TRecordingUi ui;
    SetScriptUi(&ui);
    TDBasic engine;
    engine.LoadAssembler(text.split(u'\n'));
    Run(engine, ui);
    SetScriptUi(nullptr);
}

void RunBasic(const QString &text)
{
    TRecordingUi ui;
    SetScriptUi(&ui);
    TDBasic engine;
    engine.ShowErrors = false;
    if (engine.CompilePchar(text, &SafeFunctions()) == 0)
        Run(engine, ui);
    SetScriptUi(nullptr);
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
