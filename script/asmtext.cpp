/*
 * Stores every line of an assembler text in one growing character buffer. Each TLine records the
 * line's start, its length, a cached token kind, a flag for appended Blanks and an optional
 * integer operand. Lines are only appended or replaced in place; a replacement longer than the old
 * text moves to the buffer's end and leaves the old characters unused. Kind returns the cached
 * kind and scans the line only when the cache holds NoKind.
 */
#include "script/asmtext.h"

#include "script/dbasic2.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <new>

TAsmText::TAsmText(const QStringList &text)
{
    for (const QString &line : text)
        append(line);
}

void TAsmText::clear()
{
    lines.clear();
    chars.clear();
}

char16_t *TAsmText::Reserve(qsizetype size, quint32 &start)
{
    // Offsets are quint32, so growth that would pass that maximum (counting the terminating zero)
    // throws instead of wrapping.
    if (chars.size() + size + 1 > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
    start = quint32(chars.size());
    return chars.Extend(size + 1);
}

TAsmToken TAsmText::Kind(qsizetype line) const
{
    TAsmToken kind;
    if (KnownKind(line, kind))
        return kind;
    TAsmParser scanner;
    scanner.LoadLine(data(line));
    return scanner.Scan().kind;
}

bool TAsmText::KnownKind(qsizetype line, TAsmToken &kind) const
{
    const quint8 known = lines[line].kind;
    if (known == NoKind)
        return false;
    kind = TAsmToken(known);
    return true;
}

QString TAsmText::at(qsizetype index) const
{
    const TLine &line = lines[index];
    // Lines are stored without Blanks; at() appends them only when the line's flag is set.
    const QStringView text(chars.data() + line.start, line.size);
    if (!line.blanks)
        return text.toString();
    QString made;
    made.reserve(text.size() + Blanks.size());
    return made.append(text).append(Blanks);
}

void TAsmText::append(quint8 kind, std::initializer_list<QStringView> parts, bool blanks)
{
    qsizetype size = 0;
    for (QStringView part : parts)
        size += part.size();
    TLine line{0, qint32(size), 0, kind, blanks, false};
    char16_t *to = Reserve(size, line.start);
    for (QStringView part : parts) {
        // Parts of a few characters: a plain loop beats a call of memcpy.
        for (QChar c : part)
            *to++ = c.unicode();
    }
    *to = 0;
    lines.push_back(line);
}

void TAsmText::replace(qsizetype index, quint8 kind, QStringView text)
{
    TLine &line = lines[index];
    line.kind = kind;
    line.blanks = false;
    line.hasWhole = false;
    char16_t *to;
    // Text that is shorter or of equal length overwrites the old slot; the leftover characters
    // stay behind the new terminating zero.
    if (text.size() <= line.size)
        to = chars.data() + line.start;
    else
        to = Reserve(text.size(), line.start);
    line.size = qint32(text.size());
    std::memcpy(to, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    to[text.size()] = 0;
}

void TAsmText::replace(qsizetype index, TAsmToken kind, QLatin1String mnemonic, qint64 operand)
{
    // 24 bytes hold any qint64 in decimal, which needs at most 20 characters with the sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, operand).ptr;
    char16_t made[64];
    char16_t *to = made;
    for (char c : mnemonic)
        *to++ = char16_t(quint8(c));
    *to++ = u' ';
    for (const char *d = digits; d != end; ++d)
        *to++ = char16_t(*d);
    replace(index, kind, QStringView(made, to - made));
    // For example, mnemonic "push" with operand 5 gives "push 5" and whole 5. An operand beyond
    // qint32 keeps the text, but hasWhole stays false from the replace above.
    if (operand >= std::numeric_limits<qint32>::min() && operand <= std::numeric_limits<qint32>::max()) {
        lines[index].whole = qint32(operand);
        lines[index].hasWhole = true;
    }
}

QStringList TAsmText::toStringList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype k = 0; k < size(); ++k)
        list.append(at(k));
    return list;
}
