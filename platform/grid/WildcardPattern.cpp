#include "platform/grid/WildcardPattern.h"

#include <QStringList>

namespace {

// One character of the text: a surrogate pair counts as one, so "?" never splits it.
qsizetype nextChar(QStringView text, qsizetype at)
{
    if (at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate())
        return at + 2;
    return at + 1;
}

}  // namespace

WildcardPattern::WildcardPattern(const QString &pattern)
{
    const QStringList pieces = pattern.split(u'*');
    m_hasStar = pieces.size() > 1;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool endPiece = i == 0 || i == pieces.size() - 1;   // they anchor the match, even when empty
        if (endPiece || !pieces[i].isEmpty())
            m_pieces.push_back(pieces[i]);
    }
}

qsizetype WildcardPattern::matchAt(QStringView piece, QStringView text, qsizetype at)
{
    for (qsizetype p = 0; p < piece.size(); ++p) {
        if (at >= text.size())
            return -1;
        if (piece[p] == u'?') {
            at = nextChar(text, at);
            continue;
        }
        if (piece[p] != text[at])
            return -1;
        ++at;
    }
    return at;
}

qsizetype WildcardPattern::findFrom(QStringView piece, QStringView text, qsizetype at)
{
    if (!piece.contains(u'?')) {   // a plain piece: the library's fast search
        const qsizetype found = text.indexOf(piece, at);
        return found < 0 ? -1 : found + piece.size();
    }
    for (qsizetype start = at; start < text.size(); start = nextChar(text, start)) {
        const qsizetype end = matchAt(piece, text, start);
        if (end >= 0)
            return end;
    }
    return -1;
}

bool WildcardPattern::matches(QStringView text) const
{
    if (m_pieces.empty())
        return text.isEmpty();
    // 1. The first piece at the start.
    qsizetype at = matchAt(m_pieces.front(), text, 0);
    if (at < 0)
        return false;
    if (!m_hasStar)
        return at == text.size();
    // 2. Each middle piece at its leftmost place from there on.
    const size_t last = m_pieces.size() - 1;
    for (size_t i = 1; i < last && at >= 0; ++i)
        at = findFrom(m_pieces[i], text, at);
    if (at < 0)
        return false;
    // 3. The last piece ending where the text ends.
    const QStringView tail = m_pieces[last];
    if (!tail.contains(u'?'))
        return text.size() - at >= tail.size() && text.endsWith(tail);
    for (qsizetype start = at; start <= text.size(); start = nextChar(text, start)) {
        if (matchAt(tail, text, start) == text.size())
            return true;
    }
    return false;
}
