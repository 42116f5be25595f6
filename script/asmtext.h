#pragma once

// An assembler text held in one buffer: the compiler writes its lines there one after the other, the preprocessor
// rewrites them there, and the loader reads them there, each line as a view into the buffer. Every line's
// characters are followed by a NUL, so the line scanner can read a line as the NUL-terminated text it expects.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <vector>

class TAsmText
{
public:
    TAsmText() = default;
    explicit TAsmText(const QStringList &lines);

    qsizetype size() const { return qsizetype(lines.size()); }
    bool isEmpty() const { return lines.empty(); }
    void clear();

    // The line's characters (without its NUL); valid until the text next changes.
    QStringView at(qsizetype line) const
    {
        const TLine &l = lines[size_t(line)];
        return QStringView(chars.data() + l.start, l.size);
    }
    // The same line as a NUL-terminated text.
    const QChar *data(qsizetype line) const
    {
        return reinterpret_cast<const QChar *>(chars.data() + lines[size_t(line)].start);
    }

    void append(QStringView line) { append({line}); }
    // One line made of the parts and the tail, joined.
    void append(std::initializer_list<QStringView> parts, QStringView tail = {});
    // Puts `text` in the place of the line: written over the old characters when it fits there, else at the end
    // of the buffer.
    void replace(qsizetype line, QStringView text);
    // The same for a mnemonic, a blank and a whole number, made without a string of its own.
    void replace(qsizetype line, QLatin1String mnemonic, qint64 operand);

    QStringList toStringList() const;
    bool operator==(const TAsmText &other) const;

private:
    struct TLine
    {
        qsizetype start;   // index of the first character in `chars`
        qint32 size;       // characters, without the NUL
        qint32 room;       // characters that fit in place, without the NUL
    };
    // Room at the end of the buffer for `size` characters and the NUL; answers where they go.
    char16_t *Reserve(qsizetype size, qsizetype &start);

    std::vector<char16_t> chars;   // the first `used` hold lines; the rest is room to grow into
    qsizetype used = 0;
    std::vector<TLine> lines;
};
