/*
 * Holds the one installed answerer in a function-local static. plainMessage and inputBox hand
 * their question to it when it is set and open the Qt boxes otherwise. stderrAnswerer supplies an
 * answerer that prints each question and picks a default.
 */
#include "platform/system/MessageSeam.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QTextStream>

namespace seam {

namespace {
Answerer &installed()
{
    static Answerer answerer;
    return answerer;
}
}  // namespace

void setAnswerer(Answerer answerer)
{
    installed() = std::move(answerer);
}

const Answerer &answerer()
{
    return installed();
}

bool hasAnswerer()
{
    return bool(installed());
}

int plainMessage(const QString &text, const QString &caption)
{
    if (hasAnswerer()) {
        installed()(Question{Question::PlainMessage, caption, text, 0}, nullptr);
        // The answerer's result is ignored, because a plain message has only OK.
        return 1;
    }
    QMessageBox::information(nullptr, caption, text);
    return 1;
}

bool inputBox(const QString &caption, const QString &prompt, QString &value)
{
    if (hasAnswerer()) {
        // The answerer edits a copy, so `value` changes only when it answers 1 (OK); any other
        // result leaves it as it was.
        QString input = value;
        if (installed()(Question{Question::InputBox, caption, prompt, 0}, &input) != 1)
            return false;
        value = input;
        return true;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

Answerer stderrAnswerer()
{
    return [](const Question &q, QString *input) {
        QTextStream err(stderr);
        err << (q.title.isEmpty() ? QString() : q.title + QStringLiteral(": ")) << q.body << Qt::endl;
        // Any input box is answered 2 (Cancel) after its prompt is printed.
        if (input)
            return 2;
        // The question's default button when it names one (a deletion answers No); else OK for a message and for
        // OK/Cancel, Yes for the questions that start with Yes.
        if (q.defaultResult != 0)
            return q.defaultResult;
        switch (q.messageKind) {
        // Kinds 1, 2 and 3 get 6; kind 0, kind 4 and out-of-range kinds get 1. A kind 2 question
        // with defaultResult 7 has already returned 7 above.
        case 1: case 2: case 3:
            return 6;
        default:
            return 1;
        }
    };
}

}  // namespace seam
