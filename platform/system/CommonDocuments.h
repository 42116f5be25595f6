#pragma once

#include <QString>

// The all-users documents folder. $TARNWICK_COMMON_DOCUMENTS names it; set but empty, the look-up fails (as the
// shell's can); unset, it is /var/lib. The folder is never created here.
namespace commondocs {

// The folder without a trailing separator, or an empty text when the look-up failed (*ok false).
QString path(bool *ok);

}  // namespace commondocs
