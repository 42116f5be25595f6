#include "script/ScriptUi.h"

namespace {

// Nobody to ask: a message is dropped, a question is cancelled.
class TSilentUi final : public TScriptUi
{
public:
    void ShowMessage(const QString &) override {}
    bool InputBox(const QString &, const QString &, QString &) override { return false; }
    QString ClipboardText() override { return {}; }
    void SetClipboardText(const QString &) override {}
};

TSilentUi silentUi;
TScriptUi *currentUi = &silentUi;

}  // namespace

void SetScriptUi(TScriptUi *ui)
{
    currentUi = ui ? ui : &silentUi;
}

TScriptUi &ScriptUi()
{
    return *currentUi;
}
