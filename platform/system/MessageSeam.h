#pragma once

#include <QString>

#include <functional>

// Every modal question of the program passes through here: the program's own message dialog (app side), the plain
// message box and the input box. When an answerer is installed (tests, the headless /sendmail run) it answers
// instead of a window, so nothing ever blocks waiting for a click.
namespace seam {

struct Question
{
    enum Kind { AppMessage, PlainMessage, InputBox };
    Kind kind = AppMessage;
    QString title;     // dialog title (AppMessage) or window caption (PlainMessage, InputBox)
    QString body;      // the text shown; the prompt of an input box
    int messageKind = 0;   // AppMessage: TMessageKind 0..4 (other values act as 0)
    int defaultResult = 0;   // AppMessage: the result of the button Enter presses; 0 the first button
};

// Returns the modal result (1 OK, 2 Cancel, 6 Yes, 7 No). For an input box, 1 with *input set means OK,
// 2 means Cancel; *input holds the default text on entry.
using Answerer = std::function<int(const Question &question, QString *input)>;

void setAnswerer(Answerer answerer);   // an empty function restores the real windows
const Answerer &answerer();
bool hasAnswerer();

// The platform's plain message box with one OK button. Returns 1.
int plainMessage(const QString &text, const QString &caption = QString());

// The platform's input box: true and `value` changed on OK, false (value untouched) on Cancel.
bool inputBox(const QString &caption, const QString &prompt, QString &value);

// An answerer for headless runs: every message is written to standard error, questions answer with their
// default button (the one named by defaultResult, else the first: OK / Yes), input boxes cancel.
Answerer stderrAnswerer();

}  // namespace seam
