#pragma once

// Resolves the compiler's symbolic assembler text into the text the machine loads: numbered line markers, variable
// cells, jump targets of labels and blocks, bound calls, and jumps over function bodies. Twelve passes, in place.

#include "script/asmtext.h"
#include "script/dbasic2.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

enum TPreResult { prok, prlabel, prvariable, prfunction, prparams };

class TPreprocess
{
public:
    // The operand of the PUSH# that gives a pointer function's default result: a global cell no statement can
    // name, so its pointer part is the null pointer of every run.
    static inline const QString NullPointerCell = QStringLiteral("@");

    TPreResult PreProcessing(TAsmText &source, const TFuncList &funcs);
    static QString ResultText(TPreResult result);

    // The BASIC line of the last failure (valid when PreProcessing did not answer prok).
    qint32 errline = 0;

private:
    void AssignTokens();
    void AssignCommas();
    void EnumVars();
    void AssignLabels();
    void AssignIfcrlf();
    void AssignIf();
    void AssignBreak();
    void AssignContinue();
    void AssignRepeat();
    void AssignWhile();
    void AssignFuncs(const TFuncList &fl);
    void SkipFuncs();
    void FindErrline();

    void Fail(TPreResult result, qsizetype line, const QString &message);
    void Rewrite(qsizetype line, TAsmToken kind, qint64 operand);
    QStringView Operand(qsizetype line, QString &made);
    qint64 NumberOperand(qsizetype line, bool *ok = nullptr);
    void PairBlocks(TAsmToken open, TAsmToken close, const std::function<void(qsizetype, qsizetype)> &pair);
    void ForEachInLoop(TAsmToken kind, const std::function<void(qsizetype, qsizetype)> &resolve);
    qsizetype LastLine() const { return ls->size() - 1; }

    TPreResult preresult = prok;
    TAsmText *ls = nullptr;
    std::vector<TAsmToken> kinds;             // each line's first-token kind, as written by the compiler
    QHash<QString, qsizetype> userfuncs;      // folded key -> index of its FUNCTION line (the first one counts)
    TAsmParser apars;
};
