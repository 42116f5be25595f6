#pragma once

#include <QString>

// Identity of the running product and the folder all its files live in. Empty until InitProductIdentity runs
// (UserDataPath is stored by the start sequence from its result); LanguageFileName is set from the settings.
namespace ProductCodes {

inline QString UserDataPath;       // always ends with "/"
inline QString VersionString;      // FileVersion of the program
inline QString VersionKey;         // first three characters of VersionString
inline QString ProductTitle;
inline QString CompanyTitle;
inline QString TrademarksText;
inline QString LanguageFileName;

}  // namespace ProductCodes
