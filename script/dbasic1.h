#pragma once

#include "script/dbasic3.h"

#include <QString>
#include <QStringList>

class TExecutive;

// The BASIC compiler: turns a script into the engine's assembler text. It owns the machine that runs the result.
class TBasicManager
{
public:
    TBasicManager();
    ~TBasicManager();
    TBasicManager(const TBasicManager &) = delete;
    TBasicManager &operator=(const TBasicManager &) = delete;

    // `text`: the script, lines joined with CR LF. Writes the preprocessed assembler into `asmOut` (cleared first)
    // and, when `debug` is given, a copy of the text before preprocessing. `funcs`: the host's routines (may be
    // nullptr). Answers 0, minus the BASIC line of the first error, or -1 for a block left open.
    int Compile(const QString &text, QStringList *debug, QStringList &asmOut, const TFuncList *funcs, bool showErrors);

    TExecutive *exec;   // owned
};
