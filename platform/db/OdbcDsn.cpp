/*
 * Builds connection strings from ODBC file DSNs, finds the driver that a DSN file or a named data
 * source uses, and hides password values in text meant for messages. connectionString and
 * driverOfFile read the [ODBC] section of a DSN file through IniFile. driverOfDataSource searches
 * unixODBC's user list and then its system list through driverInList. maskedText and maskPasswords
 * both put the same mask in place of password values. Each call reads its files afresh, and the
 * calls share no state except the mask text.
 */
#include "platform/db/OdbcDsn.h"

#include "platform/ini/IniFile.h"
#include "platform/ini/ReadFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

namespace OdbcDsn {

namespace {

const QString mask = QStringLiteral("********");

bool isPasswordKey(const QString &key)
{
    return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// A value the driver manager would cut at ";" or "}" goes in braces, closing braces doubled.
QString connectionValue(const QString &value)
{
    // A value goes in braces when it holds ";", "{" or "}", or has spaces at either end. For
    // example, "a;b}" becomes "{a;b}}}", while "abc" is returned unchanged.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && value.trimmed() == value)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString driverInList(const QString &iniPath, const QString &name)
{
    IniFile ini(iniPath);
    // The list of data sources names the driver of each; search it from the last entry to the first.
    const QString list = QStringLiteral("ODBC Data Sources");
    const QStringList names = ini.keys(list);
    // Searching from the end means that when a name is listed twice, the later entry gives the
    // driver.
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        if (it->compare(name, Qt::CaseInsensitive) == 0)
            return ini.readString(list, *it);
    // unixODBC does not need that list: a data source is its own section with a Driver key.
    if (ini.hasSection(name) && name.compare(list, Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) != 0)
        return ini.readString(name, QStringLiteral("Driver"));
    return QString();
}

}  // namespace

QString connectionString(const QString &dsnPath)
{
    IniFile ini(dsnPath);
    QStringList pairs;
    const QStringList keys = ini.keys(QStringLiteral("ODBC"));
    for (const QString &key : keys)
        pairs << key + QLatin1Char('=') + connectionValue(ini.readString(QStringLiteral("ODBC"), key));
    return pairs.join(QLatin1Char(';'));
}

QString driverOfFile(const QString &dsnPath)
{
    IniFile ini(dsnPath);
    const QString driver = ini.readString(QStringLiteral("ODBC"), QStringLiteral("Driver"));
    if (!driver.isEmpty())
        return driver;
    // With no Driver key, the DSN key names a data source. An empty DSN value yields "" from
    // driverOfDataSource.
    return driverOfDataSource(ini.readString(QStringLiteral("ODBC"), QStringLiteral("DSN")));
}

QString driverOfDataSource(const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QString userList = qEnvironmentVariableIsSet("ODBCINI") ? qEnvironmentVariable("ODBCINI")
                                                                  : QDir::homePath() + QStringLiteral("/.odbc.ini");
    const QString systemDir = qEnvironmentVariableIsSet("ODBCSYSINI") ? qEnvironmentVariable("ODBCSYSINI")
                                                                      : QStringLiteral("/etc");
    // The user list is searched before the system list, and the first non-empty driver wins.
    for (const QString &list : {userList, systemDir + QStringLiteral("/odbc.ini")}) {
        const QString driver = driverInList(list, name);
        if (!driver.isEmpty())
            return driver;
    }
    return QString();
}

QString maskedText(const QString &dsnPath)
{
    QByteArray bytes;
    if (!readfile::read(dsnPath, &bytes))
        return QString();
    QString text;
    // A UTF-16LE byte order mark is dropped before decoding. Bytes that are not valid UTF-8 fall
    // back to Latin-1, so every byte still maps to a character.
    if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError())
            text = QString::fromLatin1(bytes);
    }
    // With the multiline option, ^ matches at each line start. Group 1 keeps the key, its spaces
    // and "=", and the rest of the line becomes the mask: "  PWD = secret" becomes "  PWD
    // =********".
    static const QRegularExpression passwordLine(QStringLiteral("^(\\s*(?:PWD|Password)\\s*=)[^\\r\\n]*"),
                                                 QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::MultilineOption);
    return text.replace(passwordLine, QStringLiteral("\\1") + mask);
}

QString maskPasswords(const QString &text, const QString &dsnPath)
{
    QString out = text;
    if (!dsnPath.isEmpty()) {
        IniFile ini(dsnPath);
        const QStringList keys = ini.keys(QStringLiteral("ODBC"));
        for (const QString &key : keys) {
            const QString value = ini.readString(QStringLiteral("ODBC"), key);
            // Each occurrence of the stored password is masked anywhere in the text. An empty
            // value is skipped because it would match at every position.
            if (isPasswordKey(key) && !value.isEmpty())
                out.replace(value, mask);
        }
    }
    // This also catches passwords still in connection-string form, braced or running up to ";" or
    // whitespace: "PWD=x;UID=u" becomes "PWD=********;UID=u".
    static const QRegularExpression passwordPair(QStringLiteral("\\b(PWD|Password)=(\\{[^}]*\\}|[^;\\s]*)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return out.replace(passwordPair, QStringLiteral("\\1=") + mask);
}

}  // namespace OdbcDsn
