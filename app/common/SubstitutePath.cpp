/*
 * Rewrites the start of a stored path with the first of the four From/To pairs that matches.
 */
#include "app/common/SubstitutePath.h"

QString SubstitutePathPrefix(const QString &path)
{
    using namespace SubstitutePath;
    if (!SubstitutePathsOn || path.isEmpty())
        return path;
    for (std::size_t i = 0; i < PathFromPrefixes.size(); ++i) {
        const QString &from = PathFromPrefixes[i];
        // Empty From prefixes never match.
        if (!from.isEmpty() && path.startsWith(from, Qt::CaseInsensitive))
            return PathToPrefixes[i] + path.mid(from.size());
    }
    return path;
}
