#pragma once

#include "script/ScriptUi.h"
#include "script/dbasic.h"

#include <QStringList>

// Stands in for the user: records every message, answers input boxes from a queue (a null entry, or an empty
// queue, is Cancel) and keeps a clipboard. Installed for its lifetime.
class TTestUi final : public TScriptUi
{
public:
    TTestUi() { SetScriptUi(this); }
    ~TTestUi() override { SetScriptUi(nullptr); }

    void ShowMessage(const QString &text) override { messages.append(text); }
    bool InputBox(const QString &caption, const QString &prompt, QString &value) override
    {
        captions.append(caption);
        prompts.append(prompt);
        if (answers.isEmpty() || answers.first().isNull()) {
            if (!answers.isEmpty())
                answers.removeFirst();
            return false;
        }
        value = answers.takeFirst();
        return true;
    }
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString &text) override { clipboard = text; }

    QStringList messages;
    QStringList answers;
    QStringList captions;
    QStringList prompts;
    QString clipboard;
};

// The assembler line that calls the engine built-in registered under `key` (CALLEX, CALLEX$ or CALLEX# by the
// name's last character).
QString CallLine(const QString &key);

// Loads `lines` as assembler text and runs it `runs` times into one output list.
QStringList RunAsm(TDBasic &engine, const QStringList &lines, int runs = 1);
QStringList RunAsm(const QStringList &lines, int runs = 1);
