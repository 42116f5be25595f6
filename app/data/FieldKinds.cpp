/*
 * Sorts a field name into kinds by upper-casing it and testing it against a fixed word, either as
 * a substring (has) or as the whole name (is).
 */
#include "app/data/FieldKinds.h"

namespace FieldKinds {

namespace {
// A substring test, so "GAGE_PICTURE2" passes isPicture while only the exact "PICTURELINK" passes
// isGagePicture.
bool has(const QString &name, const char *word) { return name.toUpper().contains(QLatin1String(word)); }
bool is(const QString &name, const char *word) { return name.toUpper() == QLatin1String(word); }
}  // namespace

bool isPicture(const QString &fieldName) { return has(fieldName, "PICTURE"); }
bool isGagePicture(const QString &fieldName) { return is(fieldName, "PICTURELINK"); }
bool isHyperlink(const QString &fieldName) { return has(fieldName, "HYPERLINK"); }
bool isMemo(const QString &fieldName) { return has(fieldName, "MEMO"); }
bool isStatus(const QString &fieldName) { return is(fieldName, "CHECKEDOUT"); }
bool isStatusIcon(const QString &fieldName) { return has(fieldName, "_ICON"); }

}  // namespace FieldKinds
