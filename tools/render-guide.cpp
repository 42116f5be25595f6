// render-guide: joins the Markdown chapters of the user guide into the one HTML page that the Help command opens.
//
//   render-guide <output.html> <chapter.md>...
//
// Qt's own Markdown reader does the reading, so the guide needs no tool beyond the build. The page is written
// through a temporary file and renamed, so a build that stops half-way never leaves a cut page behind. Every heading
// carries an anchor named after its words ("Reports and labels" -> "reports-and-labels"), so the program can open
// the page at a section (Report Help opens it at the reports).
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

namespace {

// The anchor of a heading: its letters and digits in lower case, a "-" for each run of anything else.
QString anchor_name(const QString &heading)
{
    QString name;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber())
            name += c;
        else if (!name.isEmpty() && !name.endsWith(QLatin1Char('-')))
            name += QLatin1Char('-');
    }
    while (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return name;
}

void name_headings(QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || block.text().trimmed().isEmpty())
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorNames({anchor_name(block.text())});
        cursor.mergeCharFormat(anchor);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: render-guide <output.html> <chapter.md>...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");   // a build machine has no display; fonts are all the page needs
    QGuiApplication app(argc, argv);

    QString markdown;
    for (int i = 2; i < argc; ++i) {
        QFile chapter(QString::fromLocal8Bit(argv[i]));
        if (!chapter.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "render-guide: cannot read %s\n", argv[i]);
            return 1;
        }
        markdown += QString::fromUtf8(chapter.readAll()) + QStringLiteral("\n\n");
    }

    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    name_headings(document);
    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Tarnwick user guide"));

    QSaveFile page(QString::fromLocal8Bit(argv[1]));
    if (!page.open(QIODevice::WriteOnly) || page.write(document.toHtml().toUtf8()) < 0 || !page.commit()) {
        std::fprintf(stderr, "render-guide: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
