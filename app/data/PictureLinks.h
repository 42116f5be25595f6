#pragma once

#include <QString>
#include <QStringList>

class DataSource;
class Dataset;

// What the program does with the fields that name files: picture paths, hyperlinks (a file, a program with its
// parameters, or a web address) and the file chooser that fills them. Field kinds come from the names
// (FieldKinds.h). Stored paths are often Windows paths: path substitution rewrites their start where it applies,
// then a "\" is read as a folder separator unless a file of that exact name exists.
namespace PictureLinks {

// The path as it is found on this machine: unchanged when such a file exists, else with "\" read as "/".
QString local_path(const QString &path);
// A stored value as a local path, substituted first when `substitute` is set (and substitution is on).
QString stored_path(const QString &value, bool substitute);

// A hyperlink taken apart: the file or program to open and the parameters that follow it.
struct Target
{
    QString file;
    QStringList arguments;
};
// A value that begins with a double quote names the program inside the quotes; what follows the closing quote,
// trimmed, is its parameters. A value with a double quote further on is cut at that quote: the file before it,
// the parameters from it. Parameters become an argument list the way a command line quotes them (never a shell).
Target split_hyperlink(const QString &value);
// Only http and https addresses go to the shell without a file test.
bool is_web_address(const QString &value);

// True when the file exists; otherwise "File not found" with the path, and false.
bool file_must_exist(const QString &path);
// Opens the value through the shell (ShellOpen): a web address as it is, a file or a program with its arguments.
// Unless `skipTest`, a file that does not exist gives "File Not Found" with its name instead. Returns the shell's
// number (> 32 success), 0 when nothing was opened.
int run_hyperlink(const QString &value, bool skipTest);

// Where a "Run Hyperlink" comes from: gage fields run from the Find Gage grid or the Edit Gage menu are
// substituted; Overdue and calibration values are not. An http or https address opens on the desktop from each.
enum class Origin { Gage, Overdue, CalibrationHistory };
// "Run Hyperlink" on the current record's field: nothing for an empty value or a field that is no hyperlink.
void run_hyperlink_field(Dataset &dataset, const QString &fieldName, Origin origin);

// The dialog filters: the picture formats, and everything.
QString picture_filter();
// "Get Filename": a picture field asks for an image, a hyperlink field for any file; the chosen full path is
// written into the field of the source's current record and posted. False when nothing was written (other field
// kind, chooser cancelled). Raises DbError for a missing field or a failed post (the edit then stays pending).
bool get_filename(DataSource &source, const QString &fieldName);

}  // namespace PictureLinks
