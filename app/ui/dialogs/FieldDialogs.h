#pragma once

#include <QString>

class DataSource;
class Dataset;

// Showing a field of the current record in the picture dialog or the memo dialog (SingleImageUnit, MemoUnit).
// Both dialogs are single instances; each call sets their caption, content and binding anew.

// The image named by the field, in the picture dialog captioned with the path as stored. Path substitution
// applies. A missing file: "File not found" with the path; a file that is no image: "Picture could not be read".
void show_picture_field(DataSource *source, const QString &fieldName);
// The first field whose name holds PICTURE, in field order; nothing when the dataset has none.
void show_first_picture(DataSource *source);
// A memo dialog's caption: "Memo " and the field's heading, or its name where it has no heading; a heading that
// holds the word memo is the caption alone.
QString memo_title(const QString &fieldName, const QString &heading);
// The heading the displayed-field settings give a field of the dataset (calibrationcolumns for the calibration
// header, gagecolumns for the gage datasets); "" when none.
QString field_heading(const Dataset *dataset, const QString &fieldName);
// The memo field in the memo dialog captioned by memo_title, editable or read-only.
void show_memo_field(DataSource *source, const QString &fieldName, bool editable);
// The gage's own memo (field gagememo of the master table), captioned with its serial number; the read-only
// switch stays as the last memo left it. Nothing when the table has no such field.
void show_gage_memo();
