#pragma once

// An assembler text held in one buffer: the compiler writes its lines there one after the other, the preprocessor
// rewrites them there, and the loader reads them there, each line in place. Every line's characters are followed
// by a NUL, so the line scanner can read a line as the NUL-terminated text it expects. The three blanks that end
// every line of the compiler are of no account to the scanner: they are kept as a mark on the line, and put back
// where the text is given out as lines.

#include "script/podarray.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

enum TAsmToken : quint8;

class TAsmText
{
public:
    TAsmText() = default;
    explicit TAsmText(const QStringList &lines);

    qsizetype size() const { return lines.size(); }
    bool isEmpty() const { return lines.size() == 0; }
    void clear();

    // The line as written.
    QString at(qsizetype line) const;
    // The line as the scanner reads it: NUL-terminated, without the three closing blanks of a compiler's line.
    // Valid until the text next changes.
    const QChar *data(qsizetype line) const
    {
        return reinterpret_cast<const QChar *>(chars.data() + lines[line].start);
    }

    // The kind of the line's first token (TAsmParser): the one its writer gave, or else found by scanning.
    TAsmToken Kind(qsizetype line) const;
    // The kind its writer gave, when it gave one.
    bool KnownKind(qsizetype line, TAsmToken &kind) const;
    // The whole-number operand of a line made by replace with a mnemonic and a number, when it fits 32 bits.
    bool KnownWhole(qsizetype line, qint32 &operand) const
    {
        const TLine &l = lines[line];
        operand = l.whole;
        return l.hasWhole;
    }

    void append(QStringView line) { append(NoKind, {line}, false); }
    // A line of the compiler: the parts joined, and three blanks. `kind` is the kind of its first token.
    void append(TAsmToken kind, std::initializer_list<QStringView> parts) { append(quint8(kind), parts, true); }
    // Puts `text` in the place of the line: written over the old characters when it fits there, else at the end
    // of the buffer.
    void replace(qsizetype line, QStringView text) { replace(line, NoKind, text); }
    void replace(qsizetype line, TAsmToken kind, QStringView text) { replace(line, quint8(kind), text); }
    // The line of the mnemonic of `kind`, a blank and a whole number, made without a string of its own.
    void replace(qsizetype line, TAsmToken kind, QLatin1String mnemonic, qint64 operand);

    QStringList toStringList() const;

private:
    struct TLine
    {
        quint32 start;   // index of the first character in `chars`
        qint32 size;     // characters, without the NUL and without the closing blanks
        qint32 whole;    // the operand, when hasWhole
        quint8 kind;     // a TAsmToken, or NoKind
        bool blanks;     // ends with three blanks
        bool hasWhole;
    };
    static constexpr quint8 NoKind = 0xFF;
    static constexpr QStringView Blanks = u"   ";

    void append(quint8 kind, std::initializer_list<QStringView> parts, bool blanks);
    void replace(qsizetype line, quint8 kind, QStringView text);
    // Room at the end of the buffer for `size` characters and the NUL; answers where they go.
    char16_t *Reserve(qsizetype size, quint32 &start);

    TPodArray<char16_t> chars;
    TPodArray<TLine> lines;
};
