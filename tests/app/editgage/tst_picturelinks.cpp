// Hyperlink and picture paths: taking a hyperlink apart, which values are tested as files and which are opened,
// path substitution by origin, stored Windows paths, and a program started with its arguments and no shell.
#include "app/common/SubstitutePath.h"
#include "app/data/PictureLinks.h"
#include "platform/db/Dataset.h"
#include "platform/system/MessageSeam.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UrlCatcher.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace PictureLinks;

// Every URL handed to the desktop goes to catcher_, and every message shown to the user goes to
// questions_, so each test checks both without opening anything or showing a dialog.
class TestPictureLinks : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    UrlCatcher catcher_;
    QList<seam::Question> questions_;

    // Builds a path inside the temporary folder, which holds manuals/cal.pdf and each test's own
    // files.
    QString path(const QString &name) const { return dir_.filePath(name); }

    // An in-memory gage record with one value in the field `name`.
    std::unique_ptr<Dataset> record(const QString &name, const QString &value)
    {
        // Two fields, an integer id and a 255-character text field under the given name, with one
        // appended and posted record, which is the current record passed to the code under test.
        auto dataset = std::make_unique<Dataset>();
        dataset->setFieldDefs({{QStringLiteral("id"), Field::Integer, 0, true}, {name, Field::Text, 255, false}});
        dataset->open();
        dataset->append();
        dataset->fieldByName(name).setAsString(value);
        dataset->post();
        return dataset;
    }

private slots:
    void initTestCase()
    {
        // The four schemes are routed to catcher_'s open slot, so opening records the URL instead
        // of starting a real program.
        for (const char *scheme : {"file", "http", "https", "ftp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher_, "open");
        // manuals/cal.pdf exists, so values that point at it pass the file test.
        testfiles::writeFile(path(QStringLiteral("manuals/cal.pdf")), "%PDF");
        // Every message is recorded and given the same fixed answer, so no dialog ever blocks.
        seam::setAnswerer([this](const seam::Question &question, QString *) {
            questions_ << question;
            return 1;
        });
    }

    void cleanupTestCase()
    {
        // Default desktop handling and the message answerer are restored once all the tests have
        // run.
        for (const char *scheme : {"file", "http", "https", "ftp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        seam::setAnswerer({});
    }

    // Substitution is a set of global settings; it is reset before each test so one data row's
    // prefixes never leak into the next.
    void init()
    {
        catcher_.urls.clear();
        questions_.clear();
        SubstitutePath::SubstitutePathsOn = false;
        SubstitutePath::PathFromPrefixes = {};
        SubstitutePath::PathToPrefixes = {};
    }

    // A value is a program, quoted when it holds spaces, followed by its parameters; double quotes
    // group a parameter with spaces, and shell characters stay literal text.
    void splitHyperlink_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain file") << "C:\\docs\\a b.pdf" << "C:\\docs\\a b.pdf" << QStringList();
        QTest::newRow("quoted program alone") << "\"/opt/viewer\"" << "/opt/viewer" << QStringList();
        QTest::newRow("quoted program, parameters") << "\"/opt/my viewer\" -p 2 \"a b.pdf\"" << "/opt/my viewer"
                                                    << QStringList{"-p", "2", "a b.pdf"};
        QTest::newRow("program, quoted parameter") << "/opt/viewer \"a b.pdf\"" << "/opt/viewer"
                                                   << QStringList{"a b.pdf"};
        QTest::newRow("shell characters stay text") << "\"/opt/viewer\" a;rm -rf x|y" << "/opt/viewer"
                                                    << QStringList{"a;rm", "-rf", "x|y"};
        // An unclosed quote makes the rest of the value the file, with no arguments.
        QTest::newRow("unclosed quote") << "\"/opt/viewer" << "/opt/viewer" << QStringList();
    }

    void splitHyperlink()
    {
        QFETCH(QString, value);
        QFETCH(QString, file);
        QFETCH(QStringList, arguments);
        const Target target = split_hyperlink(value);
        QCOMPARE(target.file, file);
        QCOMPARE(target.arguments, arguments);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << "http://example.org/a" << true;
        QTest::newRow("HTTPS any case") << "HTTPS://example.org" << true;
        QTest::newRow("six letters") << "httpxx" << false;
        // Only http and https, in any case, count as web addresses; ftp and words that merely
        // begin with "http" do not.
        QTest::newRow("ftp is tested as a file") << "ftp://example.org/x" << false;
        QTest::newRow("word beginning with http") << "httpd.conf" << false;
    }

    void webAddresses()
    {
        QFETCH(QString, value);
        QFETCH(bool, web);
        QCOMPARE(is_web_address(value), web);
    }

    // Run Hyperlink from each menu: what is opened, and what the user is told.
    void runHyperlinkField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Origin goes through the table as an int and is cast back to the enum in the test.
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("substitution");
        QTest::addColumn<QString>("opened");    // file name or address handed to the desktop, "" for none
        QTest::addColumn<QString>("message");   // "title|body", "" for none
        const int gage = int(Origin::Gage), overdue = int(Origin::Overdue), history = int(Origin::CalibrationHistory);
        // In both value and expectation, '@' stands for the temporary folder.
        QTest::newRow("gage file") << "ManualHyperlink" << "@/manuals/cal.pdf" << gage << false << "@/manuals/cal.pdf" << "";
        QTest::newRow("gage Windows path, substituted") << "ManualHyperlink" << "S:\\Manuals\\cal.pdf" << gage << true
                                                        << "@/manuals/cal.pdf" << "";
        // The same Windows path with substitution on is found only from the Gage menu; from
        // Overdue and the history it stays unsubstituted and is reported missing.
        QTest::newRow("overdue is not substituted") << "ManualHyperlink" << "S:\\Manuals\\cal.pdf" << overdue << true
                                                    << "" << "File not found|S:\\Manuals\\cal.pdf";
        QTest::newRow("history is not substituted") << "ManualHyperlink" << "S:\\Manuals\\cal.pdf" << history << true
                                                     << "" << "File not found|S:\\Manuals\\cal.pdf";
        // A web address opens on the desktop from every menu, never substituted as a path.
        QTest::newRow("gage opens an address") << "ManualHyperlink" << "http://example.org/m" << gage << true
                                               << "http://example.org/m" << "";
        QTest::newRow("overdue opens an address") << "ManualHyperlink" << "https://example.org/m" << overdue << false
                                                  << "https://example.org/m" << "";
        QTest::newRow("history opens an address") << "ManualHyperlink" << "HTTP://example.org/m" << history << false
                                                  << "http://example.org/m" << "";
        QTest::newRow("history, ftp is a file") << "ManualHyperlink" << "ftp://example.org/m" << history << false << ""
                                                << "File not found|ftp://example.org/m";
        QTest::newRow("missing file") << "ManualHyperlink" << "@/none.pdf" << gage << false << ""
                                      << "File not found|@/none.pdf";
        // With any field other than ManualHyperlink, nothing is opened and nothing is said.
        QTest::newRow("no hyperlink field") << "GageType" << "@/manuals/cal.pdf" << gage << false << "" << "";
        QTest::newRow("empty value") << "ManualHyperlink" << "" << gage << false << "" << "";
    }

    void runHyperlinkField()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, origin);
        QFETCH(bool, substitution);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        const QString root = dir_.path();
        SubstitutePath::SubstitutePathsOn = substitution;
        // The from-prefix is lower case while values use "S:\\Manuals", so the rows expect
        // prefixes to match without regard to case.
        SubstitutePath::PathFromPrefixes[0] = QStringLiteral("s:\\manuals");
        // Traced: "S:\\Manuals\\cal.pdf" becomes root + "\\manuals\\cal.pdf", which is expected to
        // open as root/manuals/cal.pdf, with the separators turned into forward slashes.
        SubstitutePath::PathToPrefixes[0] = root + QStringLiteral("\\manuals");
        auto dataset = record(field, QString(value).replace(QLatin1Char('@'), root));
        run_hyperlink_field(*dataset, field, Origin(origin));
        QStringList messages;
        for (const seam::Question &q : std::as_const(questions_))
            messages << q.title + QLatin1Char('|') + q.body;
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{QString(message).replace(QLatin1Char('@'), root)});
        QStringList urls;
        for (const QUrl &url : std::as_const(catcher_.urls))
            urls << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{QString(opened).replace(QLatin1Char('@'), root)});
    }

    // A quoted program with parameters starts as that program with those arguments, never through a shell.
    void programGetsItsArguments()
    {
        // A program name with a space, so the value must quote it to be taken as one program.
        const QString program = path(QStringLiteral("bin/my viewer"));
        const QString out = path(QStringLiteral("args.txt"));
        // The script writes each argument in brackets, one per line, to a .part file and then
        // renames it, so the output only appears once it is complete.
        testfiles::writeFile(program, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                                          .arg(out).toUtf8());
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        // If a shell read the value, ";touch" would create the file "injected"; started directly,
        // it stays an argument.
        const QString value = QLatin1Char('"') + program + QStringLiteral("\" -p \"a b.pdf\" x;touch ")
                              + path(QStringLiteral("injected"));
        // Results above 32 count as success, paired with silence in failureToOpenIsTold.
        QVERIFY(run_hyperlink(value, true) > 32);
        QTRY_VERIFY(QFile::exists(out));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Four arguments arrive intact: the quoted "a b.pdf" stays one argument, and "x;touch"
        // stays one word.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("[-p]\n[a b.pdf]\n[x;touch]\n[%1]\n").arg(path(QStringLiteral("injected"))));
        // The injected file was never created, so no shell ran.
        QVERIFY(!QFile::exists(path(QStringLiteral("injected"))));
        QVERIFY(questions_.isEmpty());
    }

    // What the desktop could not open is told: which file or address, and why (the desktop itself says nothing
    // on Linux). An object without the catcher's slot stands for a desktop with no program for the file.
    void failureToOpenIsTold_data()
    {
        QTest::addColumn<QString>("value");     // '@' the test folder
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<QString>("message");   // "title|body"
        QTest::newRow("no program for the file") << "@/manuals/cal.pdf" << false
                                                 << "Cannot Open File|@/manuals/cal.pdf\r\nThis computer has no "
                                                    "program set up to open it.";
        QTest::newRow("no program for the address") << "https://example.org/m" << false
                                                    << "Cannot Open File|https://example.org/m\r\nThis computer has "
                                                       "no program set up to open it.";
        QTest::newRow("program that cannot start") << "@/bin/broken" << true
                                                   << "Cannot Open File|@/bin/broken\r\nThe program could not be "
                                                      "started.";
        QTest::newRow("opened: nothing said") << "@/manuals/cal.pdf" << true << "";
    }

    void failureToOpenIsTold()
    {
        QFETCH(QString, value);
        QFETCH(bool, desktopOpens);
        QFETCH(QString, message);
        const QString root = dir_.path();
        // Marked as a program, but nothing the system can start.
        testfiles::writeFile(path(QStringLiteral("bin/broken")), QByteArray("\x01\x02not a program", 15));
        QFile::setPermissions(path(QStringLiteral("bin/broken")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // noProgram has no "open" slot, so a URL handed to it cannot be opened, as on a desktop
        // with no program for the file.
        QObject noProgram;
        if (!desktopOpens)
            for (const char *scheme : {"file", "https"})
                QDesktopServices::setUrlHandler(QLatin1String(scheme), &noProgram, "open");
        const int result = run_hyperlink(value.replace(QLatin1Char('@'), root), true);
        // catcher_ is restored at once, before the checks, so a failed comparison cannot leave the
        // broken handler behind for later tests.
        for (const char *scheme : {"file", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher_, "open");
        // A result above 32 and silence go together; any failure returns 32 or less and tells the
        // user exactly one message.
        QCOMPARE(result > 32, message.isEmpty());
        QStringList said;
        for (const seam::Question &q : std::as_const(questions_))
            said << q.title + QLatin1Char('|') + q.body;
        QCOMPARE(said, message.isEmpty() ? QStringList() : QStringList{message.replace(QLatin1Char('@'), root)});
    }

    void runHyperlinkTestsTheFile()
    {
        // With false as the second argument the file is tested first: a missing file returns 0
        // with one "File Not Found" message, and nothing reaches the desktop.
        QCOMPARE(run_hyperlink(path(QStringLiteral("nothing.pdf")), false), 0);
        QCOMPARE(questions_.size(), 1);
        QCOMPARE(questions_.at(0).title, QStringLiteral("File Not Found"));
        QVERIFY(catcher_.urls.isEmpty());
    }

    void storedPaths_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("substitute");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Windows path substituted") << "S:\\Manuals\\cal.pdf" << true << "@/manuals/cal.pdf";
        // With substitution off, the Windows path is still stored with forward slashes:
        // "S:\\Manuals\\cal.pdf" becomes "S:/Manuals/cal.pdf".
        QTest::newRow("substitution asked, not on") << "S:\\Manuals\\cal.pdf" << false << "S:/Manuals/cal.pdf";
        // A name that already exists is kept as it is, even with substitution on.
        QTest::newRow("existing name kept") << "@/manuals/cal.pdf" << true << "@/manuals/cal.pdf";
        QTest::newRow("empty") << "" << true << "";
    }

    void storedPaths()
    {
        QFETCH(QString, value);
        QFETCH(bool, substitute);
        QFETCH(QString, expected);
        const QString root = dir_.path();
        SubstitutePath::SubstitutePathsOn = true;
        SubstitutePath::PathFromPrefixes[0] = QStringLiteral("S:\\Manuals");
        SubstitutePath::PathToPrefixes[0] = root + QStringLiteral("\\manuals");
        // Substitution is switched on with its prefixes set, then off only for the row that
        // expects no substitution.
        if (!substitute)
            SubstitutePath::SubstitutePathsOn = false;
        QCOMPARE(stored_path(QString(value).replace(QLatin1Char('@'), root), true),
                 QString(expected).replace(QLatin1Char('@'), root));
    }
};

// Runs every private slot as a test, each data function's rows one after another.
QTEST_MAIN(TestPictureLinks)
#include "tst_picturelinks.moc"
