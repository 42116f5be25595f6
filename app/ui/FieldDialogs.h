#pragma once

#include <QString>

class DataSource;

// Showing a field of the current record in the picture dialog or the memo dialog (SingleImageUnit, MemoUnit).
// Both dialogs are single instances; each call sets their caption, content and binding anew.

// The image named by the field, in the picture dialog captioned with the path as stored. Path substitution
// applies. A missing file: "File not found" with the path; a file that is no image: "Picture could not be read".
void show_picture_field(DataSource *source, const QString &fieldName);
// The first field whose name holds PICTURE, in field order; nothing when the dataset has none.
void show_first_picture(DataSource *source);
// The memo field in the memo dialog captioned "Memo <field>", editable or read-only.
void show_memo_field(DataSource *source, const QString &fieldName, bool editable);
// The gage's own memo (field gagememo of the master table), captioned with its serial number; the read-only
// switch stays as the last memo left it. Nothing when the table has no such field.
void show_gage_memo();
