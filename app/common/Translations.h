#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The interface texts: one text per key (T_FILE, T_PRINT, ...), English from program start, replaced key by key by
// a language file. A language file is an INI file named "<something>.lang" in the user data folder whose section
// "Language" gives keys their texts; keys it lacks keep English. The texts live for the whole run; they reach the
// controls only when apply_translations (app/ui/settings/ApplyTranslations.h) copies them there.
namespace Translations {

// One key of the table, in the order a language file is read. The controls that show the text are named by their
// component names, separated by blanks: `mainControls` on the main window ("tab:AdvPageN" for a ribbon tab),
// `frameControls` on the settings frame. A key without controls is read like the others and shows nowhere.
struct TextEntry
{
    const char *key;
    const char *english;
    const char *mainControls;
    const char *frameControls;
};

const std::vector<TextEntry> &table();

// The list entry that stands for the built-in texts.
inline const QString DefaultEnglish = QStringLiteral("Default - English");

}  // namespace Translations

// The current text of `key` (English for a key not in the table).
QString interface_text(const char *key);
QString interface_text(const QString &key);

// Every key back to its built-in English text.
void set_english_texts();

// set_english_texts, then the texts of the language `name`: nothing more for an empty name or "Default - English";
// a name without a folder part is a file in the user data folder. A missing file leaves English without a word, and
// so do keys the file lacks (a file may give only the texts it changes) and a file without a section "Language".
// A file that cannot be read (a named pipe, a device, a folder, more than LanguageFileLimit bytes, no permission)
// leaves English, and the user is told once per run which file it is and why (message_box "Language File").
void load_language(const QString &name);

// Larger than any language file can be: every text of the table, long, in any encoding, is far less.
constexpr qint64 LanguageFileLimit = 1024 * 1024;

// Why load_language cannot read a language file; empty when it can (also for a missing file).
// Exposed so the check can be tested without the message.
QString language_file_problem(const QString &path);

// The keys of the table a readable language file does not give (all of them without a section "Language").
QStringList language_file_missing_keys(const QString &path);
