/*
 * Checks both routes of the message seam. With an answerer installed, each plain message and input
 * box reaches it as a Question, and the test records what it saw. Without one, real QMessageBox
 * and QInputDialog windows appear and are answered by a zero-delay timer that acts on the active
 * modal widget. cleanup clears the answerer after every test so one test's routing never reaches
 * the next.
 */
#include "platform/system/MessageSeam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The seam answers through the installed answerer; without one it shows the platform's own windows.
class TestMessageSeam : public QObject
{
    Q_OBJECT

private:
    // Runs `act` on the modal window once it is up; closes it when a failed check left it open.
    template <typename Act>
    static void whenModal(Act act)
    {
        // The seam call that follows blocks in the window's modal loop, so this timer fires while
        // the window is up.
        QTimer::singleShot(0, qApp, [act] {
            if (QWidget *w = QApplication::activeModalWidget())
                act(w);
            else
                QFAIL("no modal window");
            // A failed QVERIFY inside act returns from act without answering; closing the window
            // here ends the modal loop, so the seam call returns instead of hanging the test.
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
    }

private slots:
    // An empty answerer sends later questions back to real windows.
    void cleanup() { seam::setAnswerer({}); }

    void answererSeesPlainMessage()
    {
        seam::Question seen;
        seam::setAnswerer([&](const seam::Question &q, QString *input) {
            seen = q;
            // Distinct answers show whether an input pointer was passed.
            return input ? 99 : 7;
        });
        QVERIFY(seam::hasAnswerer());
        // plainMessage yields 1 although the answerer returned 7, so its result is not the answer
        // passed through.
        QCOMPARE(seam::plainMessage("ODBC Database Not Found", "Tarnwick"), 1);
        QCOMPARE(seen.kind, seam::Question::PlainMessage);
        QCOMPARE(seen.body, QStringLiteral("ODBC Database Not Found"));
        QCOMPARE(seen.title, QStringLiteral("Tarnwick"));
    }

    void answererFillsInputBox_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("value");
        // Answer 1 accepts and lets the answerer's text reach the caller; answer 2 cancels, and
        // the caller's string keeps its value although the answerer wrote to the input.
        QTest::newRow("OK takes the input") << 1 << true << "typed";
        QTest::newRow("Cancel keeps the value") << 2 << false << "default";
    }

    void answererFillsInputBox()
    {
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(QString, value);
        QString offered;
        // Starts at a different kind, so the check below passes only if the answerer ran.
        seam::Question::Kind kind = seam::Question::AppMessage;
        seam::setAnswerer([&](const seam::Question &q, QString *input) {
            // On entry *input holds the caller's current value.
            offered = *input;
            kind = q.kind;
            *input = QStringLiteral("typed");
            return answer;
        });
        QString text = QStringLiteral("default");
        QCOMPARE(seam::inputBox("Caption", "Prompt", text), accepted);
        QCOMPARE(kind, seam::Question::InputBox);
        QCOMPARE(offered, QStringLiteral("default"));
        QCOMPARE(text, value);
    }

    void stderrAnswererTakesFirstButton_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("result");
        // Codes 1 to 3 answer 6, while 0, 4 and the unlisted 7 answer 1.
        QTest::newRow("information") << 0 << 1;
        QTest::newRow("yes/no") << 1 << 6;
        QTest::newRow("yes/no/cancel") << 2 << 6;
        QTest::newRow("yes/cancel") << 3 << 6;
        QTest::newRow("ok/cancel") << 4 << 1;
        QTest::newRow("other") << 7 << 1;
    }

    void stderrAnswererTakesFirstButton()
    {
        QFETCH(int, kind);
        QFETCH(int, result);
        const seam::Answerer a = seam::stderrAnswerer();
        QCOMPARE(a(seam::Question{seam::Question::AppMessage, "Title", "Body", kind}, nullptr), result);
        QString input = QStringLiteral("x");
        // An input question answers 2.
        QCOMPARE(a(seam::Question{seam::Question::InputBox, "Title", "Prompt", 0}, &input), 2);
    }

    void realMessageBoxWithoutAnswerer()
    {
        QString shownText;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            shownText = box->text();
            // Clicking Ok makes plainMessage return 1.
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(seam::plainMessage("Compile error", "Script"), 1);
        QCOMPARE(shownText, QStringLiteral("Compile error"));
    }

    void realInputBoxWithoutAnswerer()
    {
        whenModal([](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            // The dialog opens with the caller's value; accept makes inputBox return true and
            // write the typed text back.
            QCOMPARE(dialog->textValue(), QStringLiteral("start"));
            dialog->setTextValue(QStringLiteral("typed"));
            dialog->accept();
        });
        QString value = QStringLiteral("start");
        QVERIFY(seam::inputBox("Caption", "Prompt", value));
        QCOMPARE(value, QStringLiteral("typed"));
    }
};

QTEST_MAIN(TestMessageSeam)
#include "tst_messageseam.moc"
