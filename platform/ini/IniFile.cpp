/*
 * Loads an INI file into a list of parsed lines, answers reads by scanning those lines for the
 * first matching section header and key, and edits lines in place or inserts new ones. load reads
 * the bytes through readfile::read and hands them to loadFromBytes, which picks the encoding and
 * splits the lines. Every change sets the modified flag, and save and saveAs turn the lines back
 * into bytes with toBytes and pass them to replace_file. A failed load sets the unread flag, which
 * blocks save until a saveAs succeeds.
 */
#include "platform/ini/IniFile.h"

#include "platform/ini/ReadFile.h"
#include "platform/ini/ReplaceFile.h"
#include "platform/ini/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cctype>
#include <vector>

// The file is kept as its lines, each with its own line ending, so a save can give back every line it did not
// change exactly as it was read.
namespace {

// kind and name are set by parseLine. An edited key line keeps both, because only the part after
// its '=' changes.
struct Line
{
    enum Kind { Other, Section, Key };
    QString text;   // without its line ending
    QString eol;    // "\r\n", "\n", "\r" or empty (last line without one)
    Kind kind = Other;
    QString name;   // section name or key, trimmed
};

const QByteArray kUtf16Bom("\xFF\xFE", 2);
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

Line parseLine(const QString &text, const QString &eol)
{
    // Blank lines and lines starting with ';' or '#' stay Other. A header's name is what lies
    // between '[' and the first ']', or everything after '[' when no ']' follows: "[ Main ] x"
    // gives "Main".
    Line line{text, eol, Line::Other, {}};
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return line;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.kind = Line::Section;
        line.name = t.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    // A key needs an '=' after a non-blank name, so " = 1" stays Other.
    const qsizetype eq = text.indexOf(u'=');
    if (eq > 0 && !text.left(eq).trimmed().isEmpty()) {
        line.kind = Line::Key;
        line.name = text.left(eq).trimmed();
    }
    return line;
}

QString valueOf(const Line &line)
{
    // Takes everything after the first '=', trimmed, then removes one pair of outer quotes: `k = "
    // a "` gives "  a ". It is called only for Key lines, so an '=' is always there.
    QString v = line.text.mid(line.text.indexOf(u'=') + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    return v;
}

// Quotes the value when reading it back would otherwise lose its outer blanks or its own outer quotes.
QString storedForm(const QString &value)
{
    // A value `"x"` is stored as `""x""`, which valueOf strips back to `"x"`. A value " a" is
    // stored as `" a"`, which keeps its blank.
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    if (quoted || value != value.trimmed())
        return u'"' + value + u'"';
    return value;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Decimal with an optional sign, "0x…" or "$…" hexadecimal.
bool parseInteger(const QString &text, qint64 *out)
{
    const QString t = text.trimmed();
    // "$FF" and "0xff" give the digits "FF", read in base 16 as 255. A prefix with nothing after
    // it leaves the digits empty and is refused.
    const bool hex = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || t.startsWith(u'$');
    const QString digits = hex ? t.mid(t.startsWith(u'$') ? 1 : 2) : t;
    // Only a hex digit may follow the prefix, so "$-1" and "0x 5" are refused.
    if (digits.isEmpty() || (hex && !isxdigit(digits.at(0).toLatin1())))
        return false;
    bool ok = false;
    // Text such as "12abc" fails the conversion, and *out keeps the caller's default.
    const qint64 v = digits.toLongLong(&ok, hex ? 16 : 10);
    if (ok)
        *out = v;
    return ok;
}

}  // namespace

struct IniFile::Data
{
    QString path;
    // A missing or empty file keeps this encoding unless setEncoding chose another before saving.
    Encoding encoding = Encoding::Utf8;
    // Set when the UTF-8 file began with its mark, so that toBytes writes the mark back.
    bool utf8Bom = false;
    bool modified = false;
    bool unread = false;   // the file exists but could not be read: saving over it would lose it
    std::vector<Line> lines;

    // New lines use the first line ending found in the file, so they follow the file's own style.
    // "\n" is the fallback when no line has an ending.
    QString newLineEnding() const
    {
        for (const Line &l : lines) {
            if (!l.eol.isEmpty())
                return l.eol;
        }
        return QStringLiteral("\n");
    }

    // Index of the first header of `section`, or -1.
    qsizetype sectionStart(const QString &section) const
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section && sameName(lines[i].name, section))
                return qsizetype(i);
        }
        return -1;
    }

    // One past the last line of the section that starts at `start`.
    qsizetype sectionEnd(qsizetype start) const
    {
        // The section ends at the next header of any name. Keys under a second header with the
        // same name fall outside this range, so the first occurrence wins.
        qsizetype i = start + 1;
        while (i < qsizetype(lines.size()) && lines[i].kind != Line::Section)
            ++i;
        return i;
    }

    qsizetype findKey(const QString &section, const QString &key) const
    {
        const qsizetype start = sectionStart(section);
        if (start < 0)
            return -1;
        const qsizetype end = sectionEnd(start);
        for (qsizetype i = start + 1; i < end; ++i) {
            if (lines[i].kind == Line::Key && sameName(lines[i].name, key))
                return i;
        }
        return -1;
    }

    // Makes sure the line before a new one is ended, so nothing is glued to it.
    void endLastLine()
    {
        // Without this, appending "b=2" to a file that ends with an unended "a=1" would produce
        // "a=1b=2".
        if (!lines.empty() && lines.back().eol.isEmpty())
            lines.back().eol = newLineEnding();
    }

    void insertLine(qsizetype at, const QString &text)
    {
        if (at == qsizetype(lines.size()))
            endLastLine();
        // The new line always gets an ending, so inserting before another line never joins the
        // two.
        lines.insert(lines.begin() + at, parseLine(text, newLineEnding()));
    }
};

IniFile::IniFile() : d(std::make_unique<Data>()) {}

IniFile::IniFile(const QString &path) : IniFile()
{
    load(path);
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile &&) noexcept = default;
IniFile &IniFile::operator=(IniFile &&) noexcept = default;

bool IniFile::load(const QString &path, QString *error, qint64 maxBytes)
{
    // The path is kept even when loading fails, so a later save still targets it.
    d->path = path;
    if (!QFileInfo::exists(path)) {
        // A missing file loads as empty and counts as success, so the first save creates it.
        loadFromBytes({});
        return true;
    }
    QByteArray bytes;
    if (!readfile::read(path, &bytes, error, maxBytes)) {
        loadFromBytes({});
        // An unreadable file also loads as empty; unread then stops save from replacing the real
        // file with that empty content.
        d->unread = true;
        return false;
    }
    loadFromBytes(bytes);
    return true;
}

void IniFile::loadFromBytes(const QByteArray &bytes)
{
    QString text;
    d->utf8Bom = false;
    // The byte order marks are checked first. Without a mark, bytes that decode as UTF-8 without
    // error are taken as UTF-8, and anything else is decoded again as Windows-1252.
    if (bytes.startsWith(kUtf16Bom)) {
        d->encoding = Encoding::Utf16Le;
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    } else if (bytes.startsWith(kUtf8Bom)) {
        d->encoding = Encoding::Utf8;
        d->utf8Bom = true;
        text = QStringDecoder(QStringDecoder::Utf8)(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (bytes.isEmpty()) {
            // a new file keeps the encoding chosen for it
        } else if (!utf8.hasError()) {
            d->encoding = Encoding::Utf8;
        } else {
            d->encoding = Encoding::Windows1252;
            text = windows1252::decode(bytes);
        }
    }

    d->lines.clear();
    d->modified = false;
    d->unread = false;
    // Splits the text on "\r\n", "\n" or a lone "\r", and keeps each ending with its line:
    // "a\r\nb\rc" gives "a"+"\r\n", "b"+"\r" and "c"+"". A final line ending does not create an
    // extra empty line.
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        qsizetype next = end;
        if (next < text.size())
            next += (text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n') ? 2 : 1;
        d->lines.push_back(parseLine(text.mid(pos, end - pos), text.mid(end, next - end)));
        pos = next;
    }
}

QByteArray IniFile::toBytes() const
{
    QString text;
    // Each line is joined with its own ending, so unchanged lines come back as the same text that
    // was read.
    for (const Line &l : d->lines)
        text += l.text + l.eol;
    switch (d->encoding) {
    case Encoding::Utf16Le:
        return kUtf16Bom + QByteArray(QStringEncoder(QStringEncoder::Utf16LE)(text));
    case Encoding::Utf8:
        return (d->utf8Bom ? kUtf8Bom : QByteArray()) + text.toUtf8();
    case Encoding::Windows1252:
        break;
    }
    return windows1252::encode(text);
}

bool IniFile::save(QString *error, bool secret)
{
    // A link that points nowhere cannot be read either; the refusal to write through links says more.
    if (d->unread && !QFileInfo(d->path).isSymLink()) {
        // An unread file is refused here unless it is a symbolic link. In that case the call goes
        // on to saveAs, where replace_file gives its own reason.
        if (error)
            *error = QStringLiteral("%1 could not be read, so it is not written over").arg(d->path);
        return false;
    }
    return saveAs(d->path, error, secret);
}

bool IniFile::saveAs(const QString &path, QString *error, bool secret)
{
    // Path, modified and unread change only after replace_file succeeds, so a failed saveAs leaves
    // the object bound to its old file.
    if (!replace_file(path, toBytes(), secret, error))
        return false;
    d->path = path;
    d->modified = false;
    d->unread = false;
    return true;
}

QString IniFile::path() const
{
    return d->path;
}

IniFile::Encoding IniFile::encoding() const
{
    return d->encoding;
}

void IniFile::setEncoding(Encoding e)
{
    d->encoding = e;
}

bool IniFile::isModified() const
{
    return d->modified;
}

QStringList IniFile::sections() const
{
    QStringList names;
    // Each name appears once, spelled as in its first header and compared without case: "[A]"
    // followed by "[a]" gives only "A".
    for (const Line &l : d->lines) {
        if (l.kind == Line::Section && !names.contains(l.name, Qt::CaseInsensitive))
            names.append(l.name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    const qsizetype start = d->sectionStart(section);
    if (start < 0)
        return names;
    const qsizetype end = d->sectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i) {
        if (d->lines[i].kind == Line::Key && !names.contains(d->lines[i].name, Qt::CaseInsensitive))
            names.append(d->lines[i].name);
    }
    return names;
}

bool IniFile::hasSection(const QString &section) const
{
    return d->sectionStart(section) >= 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return d->findKey(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const qsizetype i = d->findKey(section, key);
    return i < 0 ? def : valueOf(d->lines[i]);
}

qint64 IniFile::readInteger(const QString &section, const QString &key, qint64 def) const
{
    qint64 v = def;
    // A missing key reads as an empty string, which parseInteger refuses, so def is returned.
    return parseInteger(readString(section, key), &v) ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Words are checked before numbers. So "2" and "0x10" read as true, "0" reads as false, and
    // "maybe" or a missing key gives def.
    const QString v = readString(section, key).toLower();
    if (v == u"true" || v == u"yes" || v == u"on")
        return true;
    if (v == u"false" || v == u"no" || v == u"off")
        return false;
    qint64 n = 0;
    return parseInteger(v, &n) ? n != 0 : def;
}

QColor IniFile::readColor(const QString &section, const QString &key, const QColor &def) const
{
    const QString v = readString(section, key);
    // A value starting with '#' goes to QColor::fromString. Anything else must be a number from 0
    // to 0xFFFFFF, whose bytes are split by colorFromWindows: 255 is red and 0xFF0000 is blue.
    if (v.startsWith(u'#')) {
        const QColor c = QColor::fromString(v);
        return c.isValid() ? c : def;
    }
    qint64 n = 0;
    if (!parseInteger(v, &n) || n < 0 || n > 0xFFFFFF)
        return def;
    return colorFromWindows(n);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const qsizetype i = d->findKey(section, key);
    if (i >= 0) {
        // A value that already reads back the same leaves both the line and the modified flag
        // untouched, so rewriting unchanged settings does not mark the file as modified.
        if (valueOf(d->lines[i]) == value)
            return;
        Line &line = d->lines[i];
        // Only the part after the first '=' is replaced, so the key's spelling and spacing
        // survive: "Key = old" becomes "Key =new".
        line.text = line.text.left(line.text.indexOf(u'=') + 1) + storedForm(value);
    } else {
        qsizetype start = d->sectionStart(section);
        if (start < 0) {
            // A missing section is appended as a header at the end of the file, which makes it the
            // last line.
            d->insertLine(qsizetype(d->lines.size()), u'[' + section + u']');
            start = qsizetype(d->lines.size()) - 1;
        }
        // After the section's last non-blank line, so the blank line before the next section stays in place.
        qsizetype at = d->sectionEnd(start);
        while (at > start + 1 && d->lines[at - 1].text.trimmed().isEmpty())
            --at;
        d->insertLine(at, key + u'=' + storedForm(value));
    }
    d->modified = true;
}

void IniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeColor(const QString &section, const QString &key, const QColor &value)
{
    writeInteger(section, key, colorToWindows(value));
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    const qsizetype i = d->findKey(section, key);
    if (i < 0)
        return;
    // Only the first matching line is erased. A later duplicate in the same section then becomes
    // the one that is read.
    d->lines.erase(d->lines.begin() + i);
    d->modified = true;
}

void IniFile::removeSection(const QString &section)
{
    // Repeats until no header of that name is left, so every duplicate section is removed, each
    // from its header to the next header.
    for (qsizetype start = d->sectionStart(section); start >= 0; start = d->sectionStart(section)) {
        d->lines.erase(d->lines.begin() + start, d->lines.begin() + d->sectionEnd(start));
        d->modified = true;
    }
}

QColor IniFile::colorFromWindows(qint64 value)
{
    // 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qint64 IniFile::colorToWindows(const QColor &color)
{
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}
