#pragma once

#include "platform/ini/ReadFile.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>

// The one reader and writer of the program's INI files (settings, layouts, languages, DSN files).
//
// Sections and keys match without regard to case and the first occurrence wins. Values are trimmed and one pair
// of surrounding double quotes is stripped. A save rewrites only the lines whose values changed, appends a missing
// key at the end of its section (a missing section at the end of the file), and keeps comments, unknown keys, order,
// line endings and the file's encoding (UTF-16 LE with BOM, UTF-8, else Windows-1252). Saving is atomic
// and refuses a file that is a symbolic link (see ReplaceFile.h).
class IniFile
{
public:
    enum class Encoding { Windows1252, Utf8, Utf16Le };

    IniFile();
    explicit IniFile(const QString &path);   // loads the file; a missing or unreadable file reads as empty
    ~IniFile();
    IniFile(IniFile &&) noexcept;
    IniFile &operator=(IniFile &&) noexcept;

    // Reads `path`. A missing file is an empty file (true); one that cannot be read gives false and `error`: also a
    // named pipe, a device or a file larger than `maxBytes`, refused without waiting (see ReadFile.h).
    bool load(const QString &path, QString *error = nullptr, qint64 maxBytes = readfile::TextFileLimit);
    // Parses text already in memory (for tests and embedded resources).
    void loadFromBytes(const QByteArray &bytes);
    // Writes back to path() (or `path` when given) atomically; `secret` (the file holds a password) keeps it from
    // other users by the group of its folder (replace_file).
    bool save(QString *error = nullptr, bool secret = false);
    bool saveAs(const QString &path, QString *error = nullptr, bool secret = false);
    QByteArray toBytes() const;

    QString path() const;
    Encoding encoding() const;
    void setEncoding(Encoding e);   // for a new file; an existing file keeps its own
    bool isModified() const;

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // Decimal, "0x…" or "$…" hexadecimal; `def` on anything unreadable.
    qint64 readInteger(const QString &section, const QString &key, qint64 def = 0) const;
    // "1"/"0", "true"/"false", "yes"/"no", "on"/"off" (any case), or a non-zero integer; `def` otherwise.
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    // A colour stored as a Windows colour number (0x00BBGGRR, decimal or hex) or "#RRGGBB"; `def` otherwise.
    QColor readColor(const QString &section, const QString &key, const QColor &def = QColor()) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value);   // written as 1 / 0
    void writeColor(const QString &section, const QString &key, const QColor &value);   // Windows colour number
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);   // rewrites the section away (used when a layout is stored anew)

    // Windows colour number (0x00BBGGRR) <-> QColor.
    static QColor colorFromWindows(qint64 value);
    static qint64 colorToWindows(const QColor &color);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
