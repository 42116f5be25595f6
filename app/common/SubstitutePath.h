#pragma once

#include <QString>

#include <array>

// Rewriting of stored picture and hyperlink paths, for data moved to another place. Set from the settings at
// start and never written back.
namespace SubstitutePath {

inline bool SubstitutePathsOn = false;
inline std::array<QString, 4> PathFromPrefixes;   // pair n: PathFromPrefixes[n-1] -> PathToPrefixes[n-1]
inline std::array<QString, 4> PathToPrefixes;

}  // namespace SubstitutePath

// The path with the first matching From prefix (any letter case) replaced by its To text; unchanged when
// substitution is off, the path is empty or no pair matches.
QString SubstitutePathPrefix(const QString &path);
