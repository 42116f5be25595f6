// The settings list's Report Help: the report designer's manual where one lies in the user data folder, else the
// rendered user guide at its reports section; what the desktop cannot open is named with why.
#include "tests/app/settings/FrameFixture.h"

#include "platform/ribbon/RibbonBar.h"
#include "tests/support/UrlCatcher.h"

#include <QDesktopServices>

class ReportHelpTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { fx.finish(); }
    void reportHelp_data();
    void reportHelp();
    void guideHasTheReportsAnchor();

private:
    FrameFixture fx;
};

// Report Help: the report designer's manual where one lies in the folder; without it the user guide of the
// ready-made set, at its reports section; a desktop that cannot open what was found says which file and why.
void ReportHelpTest::reportHelp_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("opened");    // file#fragment handed to the desktop, "" for none
    QTest::addColumn<QString>("message");   // "title|body" ({UDP} the user data folder), "" for none
    QTest::newRow("designer manual") << QStringList{"ReportDesigner.pdf", "TarnwickHelp.html"} << true
                                     << "ReportDesigner.pdf" << "";
    QTest::newRow("guide at its reports") << QStringList{"TarnwickHelp.html"} << true
                                          << "TarnwickHelp.html#reports-and-labels" << "";
    QTest::newRow("neither") << QStringList() << true << ""
                             << "Cannot Find Help File|{UDP}ReportDesigner.pdf";
    QTest::newRow("no program for the guide") << QStringList{"TarnwickHelp.html"} << false << ""
                                              << "Cannot Open File|{UDP}TarnwickHelp.html\r\nThis computer has no "
                                                 "program set up to open it.";
    QTest::newRow("no program for the manual") << QStringList{"ReportDesigner.pdf"} << false << ""
                                               << "Cannot Open File|{UDP}ReportDesigner.pdf\r\nThis computer has no "
                                                  "program set up to open it.";
}

void ReportHelpTest::reportHelp()
{
    QFETCH(QStringList, files);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    QVERIFY(fx.prepare());
    QVERIFY(fx.start());
    for (const QString &name : std::as_const(files))
        testfiles::writeFile(fx.folder() + name, "help");
    // The catcher stands for a desktop that opens files; an object without its slot for one that has no program
    // for them (the desktop's open then fails, as xdg-open's does, and says nothing itself).
    UrlCatcher catcher;
    QObject noProgram;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), desktopOpens ? &catcher : &noProgram, "open");
    fx.openView();
    fx.frame()->ReportHelp->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QStringList urls;
    for (const QUrl &url : std::as_const(catcher.urls))
        urls << url.toLocalFile().mid(fx.folder().size()) + (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString());
    QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{opened});
    QStringList said;
    for (const seam::Question &q : std::as_const(fx.questions))
        said << q.title + QLatin1Char('|') + q.body;
    QCOMPARE(said, message.isEmpty() ? QStringList() : QStringList{QString(message).replace(QStringLiteral("{UDP}"), fx.folder())});
    QVERIFY(!MainForm->AdvToolBarPager1->isApplicationMenuOpen());
}

// The rendered guide keeps the anchor Report Help opens it at.
void ReportHelpTest::guideHasTheReportsAnchor()
{
    QFile guide(QStringLiteral(TARNWICK_BINARY_DIR "/TarnwickHelp.html"));
    QVERIFY2(guide.open(QIODevice::ReadOnly), qPrintable(guide.fileName()));
    const QByteArray html = guide.readAll();
    const qsizetype anchor = html.indexOf("<a name=\"reports-and-labels\">");
    QVERIFY(anchor >= 0);
    QVERIFY(html.indexOf("Reports and labels", anchor) > anchor);   // at the heading itself
}

QTEST_MAIN(ReportHelpTest)
#include "tst_reporthelp.moc"
