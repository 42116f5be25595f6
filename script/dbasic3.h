#pragma once

// The engine's built-in library and the helpers the tokenizers, the compiler and the machine share: the word hash,
// the locale-independent conversions between numbers and text, line handling in multi-line texts, text files, file
// search, the argument slots and the function lists that bind keys to routines.

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

// A script's pointer value: a handle issued by the host, or a whole number made by pointer#. The engine never
// dereferences it.
using TPointer = quintptr;

enum TArgKind : quint8 { akNumber, akString, akPointer };

// ---- Argument slots -------------------------------------------------------------------------------------------
// The machine hands a call's arguments to a routine here: slot 0 holds the last argument, slot k - 1 the first of k.
// Only the part matching each argument's kind is written; the other parts keep what earlier calls left.
struct TArgSlot
{
    double n = 0;
    QString s;
    TPointer p = 0;
};

constexpr int ArgSlotCount = 7;
inline TArgSlot ArgSlots[ArgSlotCount];

void ResetArgSlots();

// The longest text the engine builds by joining or padding. Beyond it a run ends with a message instead of
// exhausting memory. (The fuzzing harness lowers it.)
inline qsizetype MaxTextLength = 100'000'000;

// ---- Routines and function lists --------------------------------------------------------------------------------
// A routine reads its arguments from ArgSlots. The kind of its result follows the last character of its key's name.
using TNumRoutine = double (*)();
using TStrRoutine = void (*)(QString &result);
using TPtrRoutine = TPointer (*)();

struct TRoutine
{
    TArgKind kind = akNumber;   // kind of the result
    TNumRoutine num = nullptr;
    TStrRoutine str = nullptr;
    TPtrRoutine ptr = nullptr;
};

// Routine identifiers are indexes into one process-wide table. Registering the same function again gives the
// same identifier, so building a function list for every compile does not grow the table.
qint32 RoutineId(TNumRoutine f);
qint32 RoutineId(TStrRoutine f);
qint32 RoutineId(TPtrRoutine f);
// The routine of an identifier, or nullptr when the identifier designates none.
const TRoutine *RoutineById(qint32 id);

struct TFuncEntry
{
    QString key;   // name as scripts write it, "@", one signature letter (n $ #) per parameter
    qint32 id;     // RoutineId of the routine
};

// Keys bound to routines. Keys compare without regard to case; the first match wins, so entries added first (the
// host's) shadow later ones (the engine's built-ins).
class TFuncList
{
public:
    void Add(const QString &key, TNumRoutine f) { AddId(key, RoutineId(f)); }
    void Add(const QString &key, TStrRoutine f) { AddId(key, RoutineId(f)); }
    void Add(const QString &key, TPtrRoutine f) { AddId(key, RoutineId(f)); }
    void AddId(const QString &key, qint32 id) { items.append({key, id}); }
    void Append(const TFuncList &other) { items.append(other.items); }
    void Clear() { items.clear(); }

    qsizetype Count() const { return items.size(); }
    const QString &Key(qsizetype index) const { return items.at(index).key; }
    qint32 Id(qsizetype index) const { return items.at(index).id; }
    // Index of the first entry whose key equals `key` without regard to case, or -1.
    qsizetype IndexOf(QStringView key) const;

private:
    QList<TFuncEntry> items;
};

// The engine's built-ins, appended in their fixed order: 33 mathematical, 13 text, 12 miscellaneous.
void RegisterMathFunctions(TFuncList &fl);
void RegisterStringFunctions(TFuncList &fl);
void RegisterMiscFunctions(TFuncList &fl);

// ---- Shared helpers ---------------------------------------------------------------------------------------------
// Sum of the UTF-16 code units (0 for the empty text); the keyword and mnemonic lookups hash upper-cased words.
qint32 KeywordHash(QStringView text);

// Text to number, "." as decimal separator whatever the locale (the locale's own separator is accepted too).
// Standard notation: leading spaces, sign, digits with an optional fraction, optional exponent. `valid` is true only
// when the whole text was read; otherwise the result is the value of the longest number at the start (0 if none).
double TextToNumber(QStringView text, bool &valid);
// The same without accepting the locale's separator (the built-in val).
double ReadPlainNumber(QStringView text, bool &valid);
// The value of a whole number of 1 to 15 digits after an optional minus sign, read directly (the most of the
// numbers the tokenizers read); false for any other text, which ReadPlainNumber then reads. Where it answers, it
// answers as ReadPlainNumber would.
bool ReadShortWhole(QStringView text, double &value);

// General number format with `digits` significant digits and the given decimal separator: fixed notation without
// trailing zeros when there are at most `digits` digits before the point and the magnitude is at least 0.00001 (or
// the number is 0), else scientific with "E" and an exponent without leading zeros (1E20, 1.5E-7).
QString FormatGeneral(double x, int digits, QChar separator);
// 15 significant digits, "." always: the compiler writes its constants with it, the loader reads them back.
QString NumberToText(double x);
// The text of a whole number of at most `digits` digits (up to 15), as FormatGeneral writes it, made without the
// heap; Set answers false for any other number.
struct TWholeText
{
    char16_t text[24];
    qsizetype size = 0;
    bool Set(double x, int digits);
    QStringView view() const { return QStringView(text, size); }
};
// The decimal separator of the user's locale (QLocale's default).
QChar LocaleDecimalSeparator();

// Rounding to the nearest whole number, halves to the even neighbour; conversions saturate (NaN gives 0).
double RoundEven(double x);
qint32 SaturateInt32(double x);
qint64 SaturateInt64(double x);
qint32 RoundClamp(double x, qint32 lo, qint32 hi);

qint32 LineOfPosition(QStringView text, qsizetype count);
qint32 CountTextLines(QStringView text);
QString GetTextLine(QStringView text, qint64 n);

// Whole text files as 8-bit text, one character per byte (Latin-1).
bool ReadTextFile(const QString &fileName, QString &text);
bool WriteTextFile(const QString &fileName, const QString &text);
// Names (without folder) of the entries of `folder` matching `mask`, joined with CR LF.
QString FindFiles(const QString &folder, const QString &mask, bool directories);
