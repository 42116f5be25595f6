/*
 * Maps Tarnwick.ini onto TarnwickSettings and back. read_settings takes each key with the struct's
 * own value as its default and limits the numeric choices to their ranges. write_settings writes
 * only the keys of the settings save, so the read-only keys are never written. save_settings_file
 * loads the existing file first, so keys and sections unknown here survive, then writes and saves,
 * passing on whether the file now holds an SMTP password.
 */
#include "app/data/SettingsFile.h"

#include "app/common/ProductCodes.h"
#include "platform/ini/IniFile.h"

#include <algorithm>
#include <climits>

namespace {

const QString kMain = QStringLiteral("Tarnwick");
const QString kIcons = QStringLiteral("Icons");

QString yearColorKey(std::size_t i)
{
    // Numbered from 1: index 0 gives Year1Color, index 4 gives Year5Color.
    return QStringLiteral("Year%1Color").arg(i + 1);
}

QString iconKey(std::size_t i)
{
    // Numbered from 0, unlike the year colors: ICON_0 to ICON_9 for the ten Icons entries.
    return QStringLiteral("ICON_%1").arg(i);
}

// An integer key limited to [low, high]; outside it reads as `fallback` (or is clamped when fallback < 0).
int readChoice(const IniFile &ini, const QString &key, int def, int low, int high, int fallback)
{
    const qint64 v = ini.readInteger(kMain, key, def);
    // Example: SuffixDigits 9 with fallback kClamp becomes 6; OverDueTime 7 with fallback 1
    // becomes 1.
    if (v >= low && v <= high)
        return int(v);
    return fallback >= 0 ? fallback : int(std::clamp<qint64>(v, low, high));
}

// A fallback below 0 marks a key whose out-of-range value is clamped instead of replaced.
constexpr int kClamp = -1;

}  // namespace

QString settings_file_path()
{
    return ProductCodes::UserDataPath + QStringLiteral("Tarnwick.ini");
}

TarnwickSettings read_settings(const IniFile &ini)
{
    TarnwickSettings s;
    const auto text = [&](const char *key, const QString &def) { return ini.readString(kMain, QLatin1String(key), def); };
    const auto flag = [&](const char *key, bool def) { return ini.readBool(kMain, QLatin1String(key), def); };

    s.PrefixString = text("PrefixString", s.PrefixString);
    // 0 numbers serials of any width; any other count is limited to 3..6 digits.
    const qint64 snDigits = ini.readInteger(kMain, QStringLiteral("SNDigits"), s.SNDigits);
    // Example: 0 stays 0, 1 becomes 3, 10 becomes 6, and a negative count becomes 3.
    s.SNDigits = snDigits == 0 ? 0 : int(std::clamp<qint64>(snDigits, 3, 6));
    s.SuffixDigits = readChoice(ini, QStringLiteral("SuffixDigits"), s.SuffixDigits, 2, 6, kClamp);
    s.SNItem1Field = text("SNItem1Field", s.SNItem1Field);
    s.SNItem2Field = text("SNItem2Field", s.SNItem2Field);
    s.Database = text("Database", s.Database);
    s.DSNFile = text("DSNFile", s.DSNFile);
    s.OverDueTime = readChoice(ini, QStringLiteral("OverDueTime"), s.OverDueTime, 0, 3, 1);
    s.OverDueReport = text("OverDueReport", s.OverDueReport);
    s.GageReport = text("GageReport", s.GageReport);
    s.CheckOutReport = text("CheckOutReport", s.CheckOutReport);
    s.CalibrationReport = text("CalibrationReport", s.CalibrationReport);
    s.CalibrationHistoryReport = text("CalibrationHistoryReport", s.CalibrationHistoryReport);
    s.LabelReport = text("LabelReport", s.LabelReport);
    s.IncrementSuffix = flag("IncrementSuffix", s.IncrementSuffix);
    s.UseOverdueByUses = flag("UseOverdueByUses", s.UseOverdueByUses);
    s.UseCheckOutLog = flag("UseCheckOutLog", s.UseCheckOutLog);
    s.UsePrintDialog = flag("UsePrintDialog", s.UsePrintDialog);
    s.DatabaseType = int(ini.readInteger(kMain, QStringLiteral("DatabaseType"), s.DatabaseType));
    // Kept as written: a value outside 0 to 2 applies no theme (the window keeps its design look).
    s.Style = int(std::clamp<qint64>(ini.readInteger(kMain, QStringLiteral("Style"), s.Style), INT_MIN, INT_MAX));
    s.AutoLogin = flag("AutoLogin", s.AutoLogin);
    s.LabelPrinter = text("LabelPrinter", s.LabelPrinter);
    s.UseColorLabels = flag("UseColorLabels", s.UseColorLabels);
    for (std::size_t i = 0; i < s.YearColors.size(); ++i)
        s.YearColors[i] = ini.readColor(kMain, yearColorKey(i), s.YearColors[i]);
    s.StartYearColor = text("StartYearColor", s.StartYearColor);
    s.AutoSave = flag("AutoSave", s.AutoSave);
    s.LanguageFile = text("LanguageFile", s.LanguageFile);
    s.SMTPServer = text("SMTPServer", s.SMTPServer);
    s.SMTPUser = text("SMTPUser", s.SMTPUser);
    s.SMTPPass = text("SMTPPass", s.SMTPPass);
    s.EmailAddresses = text("EmailAddresses", s.EmailAddresses);
    s.EmailPort = text("EmailPort", s.EmailPort);

    s.SubstitutePaths = flag("SubstitutePaths", s.SubstitutePaths);
    // With SubstitutePaths off, the four pairs stay empty whatever the file holds.
    for (std::size_t i = 0; s.SubstitutePaths && i < s.SubstitutePathFrom.size(); ++i) {
        s.SubstitutePathFrom[i] = ini.readString(kMain, QStringLiteral("SubstitutePathFrom%1").arg(i + 1));
        s.SubstitutePathTo[i] = ini.readString(kMain, QStringLiteral("SubstitutePathTo%1").arg(i + 1));
    }
    s.UsePictures = flag("UsePictures", s.UsePictures);
    s.UseMailLog = flag("UseMailLog", s.UseMailLog);
    s.SMTPCAFile = text("SMTPCAFile", s.SMTPCAFile);
    s.SMTPVerifyPeer = flag("SMTPVerifyPeer", s.SMTPVerifyPeer);
    s.LegacyPasswordKey = text("LegacyPasswordKey", s.LegacyPasswordKey);

    for (std::size_t i = 0; i < s.Icons.size(); ++i)
        s.Icons[i] = ini.readString(kIcons, iconKey(i));
    return s;
}

TarnwickSettings read_settings_file(const QString &path)
{
    return read_settings(IniFile(path));
}

void write_settings(IniFile &ini, const TarnwickSettings &s, bool writeIcons)
{
    const auto text = [&](const char *key, const QString &v) { ini.writeString(kMain, QLatin1String(key), v); };
    const auto number = [&](const char *key, qint64 v) { ini.writeInteger(kMain, QLatin1String(key), v); };
    const auto flag = [&](const char *key, bool v) { ini.writeBool(kMain, QLatin1String(key), v); };

    text("PrefixString", s.PrefixString);
    number("SNDigits", s.SNDigits);
    number("SuffixDigits", s.SuffixDigits);
    text("SNItem1Field", s.SNItem1Field);
    text("SNItem2Field", s.SNItem2Field);
    text("Database", s.Database);
    text("DSNFile", s.DSNFile);
    number("OverDueTime", s.OverDueTime);
    text("OverDueReport", s.OverDueReport);
    text("GageReport", s.GageReport);
    text("CheckOutReport", s.CheckOutReport);
    text("CalibrationReport", s.CalibrationReport);
    text("CalibrationHistoryReport", s.CalibrationHistoryReport);
    text("LabelReport", s.LabelReport);
    flag("IncrementSuffix", s.IncrementSuffix);
    flag("UseOverdueByUses", s.UseOverdueByUses);
    flag("UseCheckOutLog", s.UseCheckOutLog);
    flag("UsePrintDialog", s.UsePrintDialog);
    number("DatabaseType", s.DatabaseType);
    number("Style", s.Style);
    flag("AutoLogin", s.AutoLogin);
    text("LabelPrinter", s.LabelPrinter);
    flag("UseColorLabels", s.UseColorLabels);
    for (std::size_t i = 0; i < s.YearColors.size(); ++i)
        ini.writeColor(kMain, yearColorKey(i), s.YearColors[i]);
    text("StartYearColor", s.StartYearColor);
    flag("AutoSave", s.AutoSave);
    text("LanguageFile", s.LanguageFile);
    // In the write order the Icons section comes between LanguageFile and the mail keys; when
    // writeIcons is false the file's own Icons section stays as it is.
    for (std::size_t i = 0; writeIcons && i < s.Icons.size(); ++i)
        ini.writeString(kIcons, iconKey(i), s.Icons[i]);
    text("SMTPServer", s.SMTPServer);
    text("SMTPUser", s.SMTPUser);
    text("SMTPPass", s.SMTPPass);
    text("EmailAddresses", s.EmailAddresses);
    text("EmailPort", s.EmailPort);
}

bool save_settings_file(const QString &path, const TarnwickSettings &settings, bool writeIcons, QString *error)
{
    IniFile ini;
    // The existing file is loaded first so that keys not written here survive; when it cannot be
    // read, nothing is written.
    if (!ini.load(path, error))
        return false;
    write_settings(ini, settings, writeIcons);
    // Read back after the write, so it reflects the password just written; save uses it for the
    // file's permissions.
    const bool holdsSecret = !ini.readString(kMain, QStringLiteral("SMTPPass")).isEmpty();
    return ini.save(error, holdsSecret);
}
