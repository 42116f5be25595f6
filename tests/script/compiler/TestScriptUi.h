#pragma once

#include "script/ScriptUi.h"

#include <QStringList>

// Records every message and prompt; input boxes answer from a queue (Cancel when it is empty).
class TestScriptUi : public TScriptUi
{
public:
    TestScriptUi() { SetScriptUi(this); }
    ~TestScriptUi() override { SetScriptUi(nullptr); }

    QStringList messages;
    QStringList prompts;
    QStringList answers;

    void ShowMessage(const QString &text) override { messages.append(text); }
    bool InputBox(const QString &, const QString &prompt, QString &value) override
    {
        prompts.append(prompt);
        if (answers.isEmpty())
            return false;
        value = answers.takeFirst();
        return true;
    }
    QString ClipboardText() override { return QString(); }
    void SetClipboardText(const QString &) override {}
};
