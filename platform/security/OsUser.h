#pragma once

#include <QString>

namespace security {

// The login name of the account this process runs as, read from the system's account database (never from an
// environment variable, which anyone starting the program can set). Empty when the account has no entry.
QString osUserName();

}  // namespace security
