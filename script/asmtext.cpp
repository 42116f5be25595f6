#include "script/asmtext.h"

#include "script/dbasic2.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

char16_t *TAsmText::Reserve(qsizetype size, qsizetype &start)
{
    start = chars.size();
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

void TAsmText::append(quint8 kind, std::initializer_list<QStringView> parts, QStringView tail)
{
    qsizetype size = tail.size();
    for (QStringView part : parts)
        size += part.size();
    TLine line{0, qint32(size), qint32(size), kind};
    char16_t *to = Reserve(size, line.start);
    for (QStringView part : parts) {
        // Parts of a few characters: a plain loop beats a call of memcpy.
        for (QChar c : part)
            *to++ = c.unicode();
    }
    for (QChar c : tail)
        *to++ = c.unicode();
    *to = 0;
    lines.push_back(line);
}

void TAsmText::replace(qsizetype index, quint8 kind, QStringView text)
{
    TLine &line = lines[index];
    line.kind = kind;
    char16_t *to;
    if (text.size() <= line.room) {
        to = chars.data() + line.start;
    } else {
        to = Reserve(text.size(), line.start);
        line.room = qint32(text.size());
    }
    line.size = qint32(text.size());
    std::memcpy(to, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    to[text.size()] = 0;
}

void TAsmText::replace(qsizetype index, TAsmToken kind, QLatin1String mnemonic, qint64 operand)
{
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
}

QStringList TAsmText::toStringList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype k = 0; k < size(); ++k)
        list.append(at(k).toString());
    return list;
}
