// libFuzzer entry for the BASIC compiler: any text either compiles or fails with a clean result, never crashes,
// never hangs. A successful compile must give a text that the machine loads without an unknown instruction, and a
// failure must name a line of the text.

#include "script/ScriptUi.h"
#include "script/dbasic1.h"
#include "script/dbasic2.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class CountingUi final : public TScriptUi
{
public:
    int messages = 0;
    void ShowMessage(const QString &) override { ++messages; }
    bool InputBox(const QString &, const QString &, QString &) override { return false; }
    QString ClipboardText() override { return QString(); }
    void SetClipboardText(const QString &) override {}
};

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CountingUi ui;
    static TBasicManager bm;   // reused, as the engine reuses its compiler
    static const bool ready = [] {
        SetScriptUi(&ui);
        return true;
    }();
    Q_UNUSED(ready);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList out;
    ui.messages = 0;
    const int result = bm.Compile(text, nullptr, out, nullptr, false);
    Require(ui.messages == 0);   // with showErrors off the compiler shows nothing
    Require(result <= 0);
    if (result < 0) {
        Require(-result <= text.count(u'\r') + text.count(u'\n') + 1);
        return 0;
    }
    TExecutive machine;
    machine.LoadSource(out);
    Require(ui.messages == 0);   // every line of a compiled program is an instruction the machine knows
    return 0;
}
