// Every save dialog of the report windows, worked as a user works it: a name typed without its extension is given
// it by the dialog before it looks for the file, so a file already there is never replaced without the dialog's
// own question, and the dialog opens in the save folder (the program's user data folder), never in the folder the
// program was started from.
#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/DialogSeam.h"
#include "platform/system/MessageSeam.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace reportfixture;

namespace {

// Contents of the file that exists before each row; comparing the file with them afterwards shows
// whether the save replaced it.
const QByteArray Before = "what was there before\n";

// Returns an empty array when the file cannot be opened, so a missing file never compares equal to
// Before.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the dialog showed and asked.
struct Seen
{
    QString folder;     // the folder the dialog opened in
    QStringList asked;  // the texts of its questions
};

}  // namespace

// One data-driven test. Each row builds a report, opens one save dialog through the program,
// answers it as a user would and then inspects the save folder.
class TestSaveDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each row. Each hook gets an empty value, so no lambda holding references to the
    // finished row's locals stays installed.
    void cleanup()
    {
        seam::setDialogRunner({});
        seam::setAnswerer({});
        seam::setSaveFolder({});
    }

    // Four rows per dialog: the bare name answered No, the bare name answered Yes, the full name
    // answered No, and a name not yet taken. For "export PDF" the full name is "Overdue.pdf".
    void bareNamesNeverReplaceUnasked_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replace");   // the answer to the question, when one comes
        // Each pair is the row's dialog text and the extension its files take. In the test body
        // the text also picks the designer, or which preview action is triggered.
        const char *const dialogs[][2] = {{"designer Save As", "fr3"}, {"preview Save", "tpr"},
                                          {"export PDF", "pdf"},       {"export CSV", "csv"},
                                          {"export HTML", "html"}};
        for (const auto &d : dialogs) {
            const QString full = QStringLiteral("Overdue.") + QLatin1String(d[1]);
            QTest::addRow("%s, bare name, keep", d[0]) << d[0] << d[1] << "Overdue" << false;
            QTest::addRow("%s, bare name, replace", d[0]) << d[0] << d[1] << "Overdue" << true;
            QTest::addRow("%s, full name, keep", d[0]) << d[0] << d[1] << full << false;
            QTest::addRow("%s, new name", d[0]) << d[0] << d[1] << "Fresh" << false;
        }
    }

    void bareNamesNeverReplaceUnasked()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, suffix);
        QFETCH(QString, typed);
        QFETCH(bool, replace);
        QTemporaryDir dir;
        // Two folders under the temporary one. The working folder is switched to the second, so a
        // file saved relative to it lands there and fails the empty-folder check further down.
        const QString saveFolder = dir.filePath(QStringLiteral("userdata"));
        const QString started = dir.filePath(QStringLiteral("started"));   // the program's working folder
        QVERIFY(QDir().mkpath(saveFolder) && QDir().mkpath(started));
        const QString startedBefore = QDir::currentPath();
        QDir::setCurrent(started);
        seam::setSaveFolder([saveFolder] { return saveFolder + QLatin1Char('/'); });
        const QString existing = saveFolder + QStringLiteral("/Overdue.") + suffix;
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Before);
        }
        QStringList messages;
        // Any message the program shows through its message hook is recorded and answered 1. Since
        // no message is expected, the row then fails and lists them.
        seam::setAnswerer([&messages](const seam::Question &q, QString *) {
            messages << q.body;
            return 1;
        });

        Seen seen;
        // Takes the place of running each dialog. Anything but a file dialog is rejected. A file
        // dialog has its folder recorded, the row's name typed into its name field found by object
        // name, and its own accept run.
        seam::setDialogRunner([&](QDialog &d) {
            auto *files = qobject_cast<QFileDialog *>(&d);
            if (!files)
                return int(QDialog::Rejected);
            seen.folder = files->directory().absolutePath();
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return int(QDialog::Rejected);
            name->setText(typed);
            // The dialog's question is modal: it is answered as soon as it shows.
            QTimer answer;
            // Fires inside the modal loop of the overwrite question that accept() opens. It
            // records the question's text and clicks Yes or No as the row says.
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    seen.asked << box->text();
                    box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                }
            });
            // A zero interval fires on the first event-loop pass, which is the question's nested
            // loop. When no question comes, stop() keeps the timer from firing later in some other
            // loop.
            answer.start(0);
            d.accept();   // the dialog's own OK, as a click on Save
            answer.stop();
            // Returned as the outcome of running the dialog, so the program sees the state
            // accept() left the dialog in.
            return files->result();
        });

        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        fillThree(gages);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        if (dialog.startsWith(QLatin1String("designer"))) {
            // The designer gets a runner that does nothing before it is built, and saveAs is then
            // called on it directly.
            ReportDesigner::setRunner([](ReportDesigner &) {});
            ReportDesigner designer(report, QString());
            designer.saveAs();
        } else {
            ReportPreview *preview = report.showPreview();
            // The action's object name comes from the row's dialog text; anything not Save, PDF or
            // CSV is taken as the HTML export.
            const char *name = dialog == QLatin1String("preview Save") ? "SaveAction"
                               : dialog.endsWith(QLatin1String("PDF")) ? "ExportPdfAction"
                               : dialog.endsWith(QLatin1String("CSV")) ? "ExportCsvAction"
                                                                        : "ExportHtmlAction";
            QAction *action = preview->findChild<QAction *>(QLatin1String(name));
            QVERIFY(action);
            action->trigger();
            preview->close();
        }
        // Restored before the checks, which all use absolute paths.
        QDir::setCurrent(startedBefore);

        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        // absoluteFilePath gives the same form as the dialog's absolutePath, so the two compare as
        // strings.
        QCOMPARE(seen.folder, QFileInfo(saveFolder).absoluteFilePath());
        QVERIFY2(QDir(started).isEmpty(), "a file was written in the working folder");
        // The file the save should have written. "Fresh" with suffix csv gives the save folder
        // plus "/Fresh.csv"; "Overdue.pdf" already has a dot and is kept as typed.
        const QString target = saveFolder + QLatin1Char('/') + typed + (typed.contains(QLatin1Char('.')) ? QString() : QLatin1Char('.') + suffix);
        // Both the bare and the full "Overdue" rows must meet exactly one question naming the file
        // with its extension. The old contents remain only when the answer was No, and the file is
        // never left empty.
        if (typed.startsWith(QLatin1String("Overdue"))) {
            QCOMPARE(seen.asked.size(), 1);
            QVERIFY2(seen.asked.first().contains(QStringLiteral("Overdue.") + suffix), qPrintable(seen.asked.first()));
            QCOMPARE(readFile(existing) == Before, !replace);
            QVERIFY(QFileInfo(existing).size() > 0);
        } else {
            // A new name brings no question, leaves the old file untouched and writes a non-empty
            // new one.
            QCOMPARE(seen.asked, QStringList());
            QCOMPARE(readFile(existing), Before);
            QVERIFY2(QFileInfo(target).size() > 0, qPrintable(target));
        }
        // The folder must hold exactly the expected files, so a file written under the bare name
        // fails too. "Fresh.csv" sorts before "Overdue.csv", so prepending keeps the expected list
        // sorted.
        QStringList names = QDir(saveFolder).entryList(QDir::Files);
        names.sort();
        QStringList expected{QStringLiteral("Overdue.") + suffix};
        if (!typed.startsWith(QLatin1String("Overdue")))
            expected.prepend(QFileInfo(target).fileName());
        QCOMPARE(names, expected);
    }
};

QTEST_MAIN(TestSaveDialogs)
#include "tst_save_dialogs.moc"
