#pragma once

// An assembler text held in one buffer: the compiler writes its lines there one after the other, the preprocessor
// rewrites them there, and the loader reads them there, each line as a view into the buffer. Every line's
// characters are followed by a NUL, so the line scanner can read a line as the NUL-terminated text it expects.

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

    // The line's characters (without its NUL); valid until the text next changes.
    QStringView at(qsizetype line) const
    {
        const TLine &l = lines[line];
        return QStringView(chars.data() + l.start, l.size);
    }
    // The same line as a NUL-terminated text.
    const QChar *data(qsizetype line) const
    {
        return reinterpret_cast<const QChar *>(chars.data() + lines[line].start);
    }

    // The kind of the line's first token (TAsmParser): the one its writer gave, or else found by scanning.
    TAsmToken Kind(qsizetype line) const;
    // The kind its writer gave, when it gave one.
    bool KnownKind(qsizetype line, TAsmToken &kind) const;

    void append(QStringView line) { append({line}); }
    // One line made of the parts and the tail, joined.
    void append(std::initializer_list<QStringView> parts, QStringView tail = {}) { append(NoKind, parts, tail); }
    // The same, by a writer that knows the kind of the line's first token.
    void append(TAsmToken kind, std::initializer_list<QStringView> parts, QStringView tail = {})
    {
        append(quint8(kind), parts, tail);
    }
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
        qsizetype start;   // index of the first character in `chars`
        qint32 size;       // characters, without the NUL
        qint32 room;       // characters that fit in place, without the NUL
        quint8 kind;       // a TAsmToken, or NoKind
    };
    static constexpr quint8 NoKind = 0xFF;

    void append(quint8 kind, std::initializer_list<QStringView> parts, QStringView tail);
    void replace(qsizetype line, quint8 kind, QStringView text);
    // Room at the end of the buffer for `size` characters and the NUL; answers where they go.
    char16_t *Reserve(qsizetype size, qsizetype &start);

    TPodArray<char16_t> chars;
    TPodArray<TLine> lines;
};
