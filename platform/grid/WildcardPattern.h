#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// A filter pattern with wildcards: "*" stands for any run of characters (none included) and "?" for exactly one
// character; every other character stands for itself, "/" and quotes included. Characters compare as they are:
// the caller folds case on both sides.
//
// No regular expression is involved. The pattern is cut at its stars into pieces; the first piece must match at the
// start of the text, the last at its end, and each piece between is taken at its leftmost place after the one before
// (the leftmost place never loses a match, so nothing is tried twice). A match costs at most the text's length
// times the pattern's, whatever the text: a pattern saved in a layout cannot freeze the program.
class WildcardPattern
{
public:
    WildcardPattern() = default;
    explicit WildcardPattern(const QString &pattern);

    bool matches(QStringView text) const;

private:
    // Where `piece` matches when laid at `at`: the position after it, or -1.
    static qsizetype matchAt(QStringView piece, QStringView text, qsizetype at);
    // The position after the leftmost match of `piece` at or after `at`, or -1.
    static qsizetype findFrom(QStringView piece, QStringView text, qsizetype at);

    std::vector<QString> m_pieces;   // the pattern cut at its stars; empty pieces between two stars are dropped
    bool m_hasStar = false;
};
