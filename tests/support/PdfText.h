#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testfiles {

// The text of a PDF as pdftotext reads it (columns kept on their lines), each line's runs of spaces made one,
// blank lines left out.
inline QStringList pdfLines(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            lines.append(line.simplified());
    return lines;
}

}  // namespace testfiles
