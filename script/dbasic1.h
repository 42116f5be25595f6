#pragma once

// The BASIC compiler: a one-pass recursive descent over the token array that writes the engine's assembler text.
// Whatever needs later lines (jump targets, variable cells, calls) is written symbolically and resolved by the
// preprocessor.

#include "script/asmtext.h"
#include "script/dbasic1_parser.h"
#include "script/dbasic2.h"
#include "script/dbasic3.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <initializer_list>

class TExecutive;

enum Tbasicstatus { BasReady, BasRunning, BasTerminated };

class TBasicManager
{
public:
    TBasicManager();
    ~TBasicManager();
    TBasicManager(const TBasicManager &) = delete;
    TBasicManager &operator=(const TBasicManager &) = delete;

    // Compiles `text` (lines joined with CR LF) into `asmOut`. Answers 0, minus the BASIC line of the first error,
    // or -1 for a block left open at the end. `debug` (optional) receives the text before preprocessing; `funcs`
    // (optional) are the host's routines, which shadow the built-ins of the same key.
    int Compile(const QString &text, QStringList *debug, QStringList &asmOut, const TFuncList *funcs,
                bool showErrors);
    // The same into one buffer, as the machine loads it.
    int Compile(const QString &text, QStringList *debug, TAsmText &asmOut, const TFuncList *funcs,
                bool showErrors);

    // The text of the last error set (empty after a successful compile).
    const QString &LastError() const { return lasterr; }

    // Deepest nesting of expressions, parentheses and NOT that one statement may hold.
    static constexpr int MaxNesting = 400;

    TExecutive *exec = nullptr;   // the virtual machine, owned; compiling never uses it

private:
    friend class NestingGuard;

    void Writeline(TAsmToken kind, const QString &s);
    // Writeline of the parts joined, built in one piece.
    void WriteParts(TAsmToken kind, std::initializer_list<QStringView> parts);
    // The kind of a mnemonic's line.
    static TAsmToken MnemonicKind(QStringView mnemonic) { return TAsmParser::LookupMnemonic(atkUnknown, mnemonic); }
    static TAsmToken MnemonicKind(const char *mnemonic) { return MnemonicKind(QString::fromLatin1(mnemonic)); }
    void SetErrore(const QString &err);
    bool HasError() const { return ferrore > 0; }
    // An error was set since the statement's own errors (FOR sets one ahead of its expressions).
    bool ExprFaulted() const { return ferrore > exprErrorBase; }
    void NextInstruction();
    void ResetState();
    void ResetCounters();
    bool CheckBlocksClosed();

    void CompileStatement();
    void CompileAssignment(TArgKind kind);
    void CompileCallStatement(TArgKind kind);
    void CompilePrint();
    void CompileInput();
    void CompileIf();
    void CompileElse();
    void CompileEndif();
    void CompileFor();
    void CompileForHeader();
    void CompileNext();
    void CompileLoopEnd(int &counter, const char *mnemonic, const char *error);
    void CompileLoopJump(const char *mnemonic, const char *error);
    void CompileConditionLoop(const char *mnemonic);
    void CompileJump(const char *mnemonic, const char *insideError);
    void CompileReturn();
    void CompileFunction();
    void CompileEndfunc();
    void CompileLabel();

    void CompileCondition();
    void CompileAndTerm();
    void CompileComparison();
    void CompileNumExpr();
    void CompileNumTerm();
    void CompileNumPower();
    void CompileNumOperand();
    void CompileStrExpr();
    void CompileStrOperand();
    void CompilePointerExpr();
    void CompileExpression(TArgKind kind);
    QString CompileArguments();
    void CompileCall(const char16_t *mnemonic);
    bool ExpectClose(TBasToken close, const char *error);
    static TArgKind KindOfToken(TBasToken tok);
    static QString Quoted(const QString &s) { return u'"' + s + u'"'; }
    double CheckRange(double lo, double hi, double value);
    double FiniteLiteral();
    qint64 LabelValue();

    TAsmText *routput = nullptr;
    TBasicParser pars;
    int forcnt = 0;
    int ifcnt = 0;
    int whilecnt = 0;
    int repeatcnt = 0;
    int ferrore = 0;
    bool infunc = false;
    TBasToken lastfunc = btkNumFunction;
    Tbasicstatus status = BasReady;
    qint32 errpos = 0;
    QString lasterr;
    QVector<bool> elseSeen;   // one entry per open block IF: has it had its ELSE yet
    int nesting = 0;          // current depth of nested expression routines
    bool nestingFailed = false;
    int exprErrorBase = 0;    // errors set ahead by the statement being compiled
};
