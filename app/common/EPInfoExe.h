#pragma once

#include <QObject>
#include <QString>

// Reads the version information of the program: CompanyName, FileVersion, LegalTradeMarks and ProductName from
// the US English string table (code page 1252, block FLangId + "04E4").
class TEPInfoExe : public QObject
{
    Q_OBJECT
public:
    explicit TEPInfoExe(QObject *owner = nullptr);

    // Fills the four value fields. Without version information every field keeps its value; a key that is
    // missing gives an empty text.
    void Execute();

    // Where the version information is read from: the copy built into the program, unless pointed elsewhere.
    static inline QString VersionInfoPath = QStringLiteral(":/tarnwick/version.ini");

    QString FLangId = QStringLiteral("0409");
    QString FExeName;   // the program whose version is asked for; ours is built in
    QString FCompanyName;
    QString FFileVersion;
    QString FLegalTradeMarks;
    QString FProductName;
};
