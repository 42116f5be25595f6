/*
 * Wraps one TBasicManager, created here and deleted with the engine, behind the host's calls.
 * Compile and CompilePchar compile a BASIC text into asmsource and hand it to the machine bm->exec
 * only when the compile answers 0. LoadAssembler hands a ready text to the same machine. Execute
 * runs it with PrintLine as its output routine. Compile, LoadAssembler and Execute first ask
 * Refuse, so none of them touches a program that is running.
 */
#include "script/dbasic.h"

#include "script/ScriptUi.h"
#include "script/dbasic1.h"
#include "script/dbasic2.h"

TDBasic::TDBasic()
    : bm(new TBasicManager)
{
}

TDBasic::~TDBasic()
{
    delete bm;
}

// A routine that lets the user interface handle events can bring the host back here during a run; replacing
// or restarting the program under the running machine is refused.
bool TDBasic::Refuse()
{
    if (!bm->exec->Running())
        return false;
    ScriptUi().ShowMessage(QStringLiteral("Script A script is running"));
    return true;
}

int TDBasic::Compile(const QStringList &source, const TFuncList *funcs)
{
    // Two extra characters a line leave room for the CR LF added below, so the text is built in
    // one allocation.
    qsizetype size = 0;
    for (const QString &line : source)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString &line : source)
        text.append(line).append(u"\r\n");
    return CompilePchar(text, funcs);
}

int TDBasic::CompilePchar(const QString &source, const TFuncList *funcs)
{
    if (Refuse())
        return -1;
    const int result = bm->Compile(source, nullptr, asmsource, funcs, ShowErrors);
    // On a failed compile the machine is not given the new text.
    if (result == 0)
        bm->exec->LoadSource(asmsource);
    return result;
}

void TDBasic::LoadAssembler(const QStringList &asmText)
{
    if (Refuse())
        return;
    asmsource = TAsmText(asmText);
    bm->exec->LoadSource(asmsource);
}

void TDBasic::Execute(QStringList *os)
{
    if (Refuse())
        return;
    output = os;
    TExecutive &exec = *bm->exec;
    // The host's This becomes the machine's tag, which is what scripts read as THIS#.
    exec.tagobject = reinterpret_cast<TPointer>(This);
    const TPrintproc2 print = [this](const QString *text) { PrintLine(text); };
    if (OnProgress)
        exec.Execute(print, [this](void *) { OnProgress(this); }, this);
    else
        exec.Execute(print, {}, nullptr);
}

void TDBasic::Stop()
{
    bm->exec->Stop();
}

bool TDBasic::Running() const
{
    return bm->exec->Running();
}

int TDBasic::LastLine() const
{
    return bm->exec->lastline;
}

void TDBasic::PrintLine(const QString *text)
{
    if (!output)
        return;
    // A null text clears the list. Without a list, PRINT and CLS have no effect.
    if (text)
        output->append(*text);
    else
        output->clear();
}
