/*
 * Picks the all-users documents folder from an environment variable or a fixed default, strips
 * trailing slashes, and reports an empty result as failure.
 */
#include "platform/system/CommonDocuments.h"

#include <QtGlobal>

namespace commondocs {

QString path(bool *ok)
{
    const char *name = "TARNWICK_COMMON_DOCUMENTS";
    QString folder = qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QStringLiteral("/var/lib");
    // The size check keeps a lone "/" as the root folder, while "/srv/docs//" becomes "/srv/docs".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    *ok = !folder.isEmpty();
    return folder;
}

}  // namespace commondocs
