#pragma once

// The BASIC tokenizer: the whole script becomes an array of token records before compiling starts, and the compiler
// walks that array forward with one token of look-ahead and one of look-back.

#include "script/podarray.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

enum TBasToken : quint8 {
    btkNull, btkAbsolute, btkAnd, btkArray, btkBreak, btkCls, btkColon, btkComma, btkContinue, btkCRLF, btkCRLFCo,
    btkElse, btkEnd, btkEndif, btkEndfunc, btkEndWhile, btkEqual, btkexp, btkExit, btkFloat, btkFor, btkFunction,
    btkGosub, btkGoto, btkGreater, btkGreaterEqual, btkIdentifier, btkIf, btkImageArray, btkImageFunction,
    btkImageIdentifier, btkInput, btkInteger, btkLocal, btkLocate, btkLower, btkLowerEqual, btkMax, btkMin, btkMinus,
    btkMod, btkNext, btkNone, btkNot, btkNotEqual, btkNumber, btkNumArray, btkNumFunction, btkOr, btkPlus, btkPoint,
    btkPower, btkPrint, btkRem, btkRepeat, btkReturn, btkRoundClose, btkRoundOpen, btkSemiColon, btkSquareClose,
    btkSquareOpen, btkSlash, btkStar, btkStep, btkString, btkStrArray, btkStrFunction, btkStrIdentifier, btkSymbol,
    btkThen, btkTo, btkUnknown, btkUntil, btkWhile
};

// One token. Position and kind live in fields of their own, so a text of any length keeps exact positions. Its
// value (Currn) is read from its text when asked for: a program has many tokens and asks for few values.
struct TBasicIstr
{
    qint32 pos = 0;          // index of the token's first character (for a string literal: after the quote)
    TBasToken kind = btkNull;
    qint32 len = 0;          // characters of the token's text in the source
};

class TBasicParser
{
public:
    // The array never holds more records than this; a longer text is cut and the compiler says "Source too big".
    static constexpr qint32 MaxRecords = 1000000;

    TBasicParser();

    // Tokenizes the whole text (comments dropped) and makes record 0 current. The text is kept (shared, not copied).
    void LoadProg(const QString &source);

    QString Currs() const;
    QStringView CurrView() const;   // the same text, valid while the loaded text is
    // A number literal's value, else the KeywordHash of the upper-cased text.
    double Currn() const;
    qint32 Currpos() const { return at(progpc).pos; }
    TBasToken CurrTok() const { return at(progpc).kind; }
    TBasToken NextTok() const { return at(progpc + 1).kind; }
    TBasToken PrevTok() const { return progpc <= 0 ? btkNone : at(progpc - 1).kind; }
    void GotoToken(qint32 n) { if (n >= 0) progpc = n; }
    void Advance() { ++progpc; }

    qint32 count = 0;     // index of the closing end record
    qint32 progpc = 0;    // index of the current record

private:
    // Reads past the closing end record answer as that record does.
    const TBasicIstr &at(qint32 i) const { return prog[i < count ? (i < 0 ? 0 : i) : count]; }
    TBasicIstr ScanToken();
    TBasToken ScanNumber(TBasicIstr &t);
    TBasToken ScanName(TBasicIstr &t);
    TBasToken ScanSymbol(QChar c);

    TPodArray<TBasicIstr> prog;
    QString psource;
    qint32 idx = 0;
};

// Keyword kind of an upper-cased word, or btkIdentifier.
TBasToken LookupKeyword(QStringView upper);
