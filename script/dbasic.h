#pragma once

#include "script/asmtext.h"
#include "script/dbasic3.h"

#include <QString>
#include <QStringList>

#include <functional>

class TBasicManager;

// The engine as a host sees it: compile a BASIC text with the host's routines, run the program with a list as
// output. One engine holds one program: the one of its last successful compile.
class TDBasic
{
public:
    TDBasic();
    ~TDBasic();
    TDBasic(const TDBasic &) = delete;
    TDBasic &operator=(const TDBasic &) = delete;

    // The lines of `source`, each followed by CR LF. Answers the compiler's result; on 0 the program is loaded.
    int Compile(const QStringList &source, const TFuncList *funcs);
    int CompilePchar(const QString &source, const TFuncList *funcs);
    // Loads an assembler text as it is (already preprocessed), without compiling.
    void LoadAssembler(const QStringList &asmText);
    // Runs the loaded program; PRINT adds lines to `os`, CLS clears it (nullptr: output goes nowhere).
    void Execute(QStringList *os);
    // Ends the run after the instruction now running (from OnProgress or a routine the script calls).
    void Stop();
    bool Running() const;
    // BASIC line of the statement last run (0 after END).
    int LastLine() const;

    TBasicManager *bm;           // owned; the machine is bm->exec
    QStringList *output = nullptr;
    TAsmText asmsource;          // the assembler text of the last compile
    std::function<void(TDBasic *sender)> OnProgress;
    void *This = nullptr;        // what scripts reach as THIS#; never dereferenced by the engine
    bool ShowErrors = true;

private:
    void PrintLine(const QString *text);
    bool Refuse();
};
