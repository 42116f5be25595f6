#pragma once

#include <QtGlobal>

class TDataModule1;

// "Copy to New Gage": a new gage with the values of the current one, and the same test points. Values pass field by
// field as they are stored (typed values, never through text). The serial number and suffix stay empty unless the
// suffix is to be incremented and the source has one; then the copy keeps the serial number and gets the next
// suffix of it. The gage and its test points are stored in one transaction: all of it or none.
namespace GageCopy {

struct Options
{
    bool incrementSuffix = false;   // setting IncrementSuffix ("Increment When Copy")
    int suffixDigits = 2;           // setting SuffixDigits
};

// Copies the master table's current gage; afterwards the master table stands on the copy. Returns the copy's key
// (also in `remembered_gage_id`), or 0 when there was no gage to copy. A suffix that is not a number is reported
// ("Bad Suffix Number in ...") and the copy keeps the source's suffix. Raises DbError after rolling back.
qint64 copy_to_new_gage(TDataModule1 &dm, const Options &options);

}  // namespace GageCopy
