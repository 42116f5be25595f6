#pragma once

#include <QColor>
#include <QString>

#include <array>

class IniFile;

// Every key of Tarnwick.ini, read once with its default. Section "Tarnwick" holds the settings, section "Icons"
// the status list (ICON_0..ICON_9, each "number, description, icon file" or empty).
struct TarnwickSettings
{
    // Written by the settings save, in this order.
    QString PrefixString;
    int SNDigits = 4;       // 3..6, or 0: numbers of any width
    int SuffixDigits = 2;   // 2..6
    QString SNItem1Field;
    QString SNItem2Field;
    QString Database = QStringLiteral("gages.mdb");
    QString DSNFile = QStringLiteral("gages.dsn");
    int OverDueTime = 1;    // TOverdueHorizon: 0 none chosen (acts as 1), 1 day, 2 week, 3 month
    QString OverDueReport;
    QString GageReport;
    QString CheckOutReport;
    QString CalibrationReport;
    QString CalibrationHistoryReport;
    QString LabelReport;
    bool IncrementSuffix = false;
    bool UseOverdueByUses = false;
    bool UseCheckOutLog = false;
    bool UsePrintDialog = false;
    int DatabaseType = 0;   // TDatabaseType
    int Style = 0;          // TTheme: 0 Blue, 1 Silver, 2 Black
    bool AutoLogin = false;
    QString LabelPrinter;
    bool UseColorLabels = false;
    std::array<QColor, 5> YearColors{defaultYearColor(), defaultYearColor(), defaultYearColor(), defaultYearColor(),
                                     defaultYearColor()};
    QString StartYearColor = QStringLiteral("2011");
    bool AutoSave = false;
    QString LanguageFile;
    QString SMTPServer;
    QString SMTPUser;
    QString SMTPPass;
    QString EmailAddresses;
    QString EmailPort = QStringLiteral("587");

    // Only read; a save leaves them as they are.
    bool SubstitutePaths = false;
    std::array<QString, 4> SubstitutePathFrom;   // read only when SubstitutePaths is on
    std::array<QString, 4> SubstitutePathTo;
    bool UsePictures = true;
    bool UseMailLog = false;
    QString SMTPCAFile;
    bool SMTPVerifyPeer = true;
    QString LegacyPasswordKey;

    // Section Icons, written only when the status list changed.
    std::array<QString, 10> Icons;

    static QColor defaultYearColor() { return QColor(0xC0, 0xC0, 0xC0); }   // 12632256, silver
};

// UserDataPath + "Tarnwick.ini".
QString settings_file_path();

TarnwickSettings read_settings(const IniFile &ini);
TarnwickSettings read_settings_file(const QString &path);

// Writes the keys of the settings save one by one, in their fixed order; section Icons only when `writeIcons`.
// Every other key and section of the file stays as it was.
void write_settings(IniFile &ini, const TarnwickSettings &settings, bool writeIcons);
// Loads `path`, writes the settings and saves atomically. A file that holds the SMTP password is kept from other
// users by the group of the user data folder (0640, or 0660 when the group writes it), never made readable by its
// owner alone: every user of the program reads the same settings. A file that cannot be read is left alone (false
// and `error`).
bool save_settings_file(const QString &path, const TarnwickSettings &settings, bool writeIcons, QString *error);
