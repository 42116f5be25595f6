#pragma once

#include <QString>

// How the engine reaches the user: the plain message box, the input box and the clipboard. The engine depends on
// QtCore alone, so the application (and each test) installs an implementation; until one is installed, messages go
// nowhere, input boxes cancel and the clipboard is empty.
class TScriptUi
{
public:
    virtual ~TScriptUi() = default;

    // A plain message box with one OK button; returns when it is closed.
    virtual void ShowMessage(const QString &text) = 0;
    // An input box: true with `value` set on OK, false on Cancel (`value` holds the default text on entry).
    virtual bool InputBox(const QString &caption, const QString &prompt, QString &value) = 0;
    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString &text) = 0;
};

// The one user interface of every engine in the process. nullptr restores the silent default.
void SetScriptUi(TScriptUi *ui);
TScriptUi &ScriptUi();
