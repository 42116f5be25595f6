#pragma once

// Running a script through the host the way the program does, and reading what it printed and said.
#include "app/scripting/CalibrationScript.h"
#include "platform/system/MessageSeam.h"

#include <QList>
#include <QStringList>

namespace scriptrun {

// The print buffer's lines, trimmed (the engine prints numbers with a blank on either side).
inline QStringList printed()
{
    QStringList lines;
    if (CalibrationScript::PrintBuffer)
        for (const QString &line : std::as_const(*CalibrationScript::PrintBuffer))
            lines << line.trimmed();
    return lines;
}

// Compiles `text`, empties the print buffer and runs; what the run printed, or "compile error".
inline QStringList run(const QString &text)
{
    if (CalibrationScript::compile_script(text) != 0)
        return {QStringLiteral("compile error")};
    CalibrationScript::PrintBuffer->clear();
    CalibrationScript::run_script();
    return printed();
}

// Each question as "title: body", or the body alone for a plain message.
inline QStringList messages(const QList<seam::Question> &questions)
{
    QStringList list;
    for (const seam::Question &q : questions)
        list << (q.title.isEmpty() ? q.body : q.title + QStringLiteral(": ") + q.body);
    return list;
}

}  // namespace scriptrun
