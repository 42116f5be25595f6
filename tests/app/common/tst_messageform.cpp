/*
 * Drives the real TMessageForm offscreen. run shows the dialog modally through Mess and lets a
 * zero-delay timer act on it once it is up, returning whatever result the dialog closes with. The
 * tests check the buttons and picture shown for each kind, that closing or Escape answers 2, that
 * backslashes get a blank before them and text is never read as markup, and that the dialog grows
 * to fit its body. They also check that an installed answerer replaces the dialog and that Enter
 * presses the default button. cleanup removes the answerer so later tests see the real dialog
 * again.
 */
#include "app/common/MymessageVCL.h"
#include "platform/system/MessageSeam.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

// The real dialog, driven offscreen: a timer acts on it once it is shown modally.
class TestMessageForm : public QObject
{
    Q_OBJECT

private:
    template <typename Act>
    static int run(const QString &title, const QString &body, int kind, Act act, int defaultResult = 0)
    {
        TMessageForm form;
        // exec() shows the dialog before the timer fires. A failed check inside `act` returns early: the dialog
        // is then closed with a result no button has, so the test fails instead of waiting for a click.
        QTimer::singleShot(0, &form, [&form, act] {
            act(form);
            if (form.isVisible())
                form.done(-99);
        });
        return form.Mess(title, body, kind, defaultResult);
    }

private slots:
    // An answerer left installed would make every later test skip the dialog.
    void cleanup() { seam::setAnswerer({}); }
    void layouts_data();
    void layouts();
    void closingFromTitleBarAnswersCancel_data();
    void closingFromTitleBarAnswersCancel();
    void backslashesGetBlanks_data();
    void backslashesGetBlanks();
    void bodyGrowsWithItsText_data();
    void bodyGrowsWithItsText();
    void answererReplacesDialog();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
};

void TestMessageForm::layouts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("buttons");   // "Name:Caption:result" of every visible button
    QTest::addColumn<QString>("picture");
    // Results as the rows give them: OK 1, Cancel 2, Yes 6, No 7; the buttons fill from Button3
    // upward.
    QTest::newRow("0 information") << 0 << QStringList{"Button3:OK:1"} << "ImageWarning";
    QTest::newRow("1 yes/no") << 1 << QStringList{"Button2:Yes:6", "Button3:No:7"} << "ImageQuestion";
    QTest::newRow("2 yes/no/cancel") << 2 << QStringList{"Button1:Yes:6", "Button2:No:7", "Button3:Cancel:2"}
                                     << "ImageQuestion";
    QTest::newRow("3 yes/cancel") << 3 << QStringList{"Button2:Yes:6", "Button3:Cancel:2"} << "ImageStop";
    QTest::newRow("4 ok/cancel") << 4 << QStringList{"Button2:OK:1", "Button3:Cancel:2"} << "ImageStop";
    // Kinds outside 0 to 4 get the information layout.
    QTest::newRow("7 acts as information") << 7 << QStringList{"Button3:OK:1"} << "ImageWarning";
    QTest::newRow("-1 acts as information") << -1 << QStringList{"Button3:OK:1"} << "ImageWarning";
}

void TestMessageForm::layouts()
{
    QFETCH(int, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QString, picture);
    // One dialog per listed button, so the result of each button is checked.
    for (const QString &pressed : buttons) {
        const QStringList want = pressed.split(u':');
        const int result = run("Title", "Body", kind, [&](TMessageForm &form) {
            QStringList shown;
            for (QPushButton *b : {form.Button1, form.Button2, form.Button3}) {
                if (b->isVisible())
                    shown << b->objectName() + u':' + b->text();
            }
            QStringList expected;
            for (const QString &b : buttons)
                expected << b.section(u':', 0, 1);
            QCOMPARE(shown, expected);
            for (QLabel *image : {form.ImageWarning, form.ImageStop, form.ImageQuestion}) {
                QCOMPARE(image->isVisible(), image->objectName() == picture);
                // All three pictures share the same 60x60 place at (18,18), whether shown or
                // hidden.
                QCOMPARE(image->geometry(), QRect(18, 18, 60, 60));
                QVERIFY(!image->pixmap().isNull());
            }
            QCOMPARE(form.TitleLabel->text(), QStringLiteral("Title"));
            // The title goes into TitleLabel, not the window title.
            QVERIFY(form.windowTitle().isEmpty());
            form.findChild<QPushButton *>(want[0])->click();
        });
        QCOMPARE(result, want[2].toInt());
    }
}

void TestMessageForm::closingFromTitleBarAnswersCancel_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("yes/no") << 1;
    QTest::newRow("information") << 0;
}

void TestMessageForm::closingFromTitleBarAnswersCancel()
{
    QFETCH(int, kind);
    // Both ways of dismissing answer 2, also for the information kind, which has no Cancel button.
    QCOMPARE(run("Close", "me", kind, [](TMessageForm &form) { form.close(); }), 2);
    QCOMPARE(run("Escape", "me", kind, [](TMessageForm &form) { QTest::keyClick(&form, Qt::Key_Escape); }), 2);
}

void TestMessageForm::backslashesGetBlanks_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no backslash") << "Database Not Found" << "Database Not Found";
    QTest::newRow("drive path") << "C:\\data\\gages.mdb" << "C: \\data \\gages.mdb";
    // A blank goes before every backslash, including the leading ones: three backslashes, three
    // blanks.
    QTest::newRow("network path: three blanks") << "\\\\server\\share" << " \\ \\server \\share";
    QTest::newRow("slashes untouched") << "/var/lib/x" << "/var/lib/x";
    QTest::newRow("markup shown as written") << "Field \"<b>Size</b>\" not found" << "Field \"<b>Size</b>\" not found";
}

void TestMessageForm::backslashesGetBlanks()
{
    QFETCH(QString, body);
    QFETCH(QString, shown);
    // Kept to show that showing the body leaves the caller's string unchanged.
    const QString original = body;
    QString label;
    Qt::TextFormat bodyFormat = Qt::AutoText;
    Qt::TextFormat titleFormat = Qt::AutoText;
    // The body is also used as the title, so both labels are checked for plain text.
    run(body, body, 0, [&](TMessageForm &form) {
        label = form.BodyLabel->text();
        bodyFormat = form.BodyLabel->textFormat();
        titleFormat = form.TitleLabel->textFormat();
        form.Button3->click();
    });
    QCOMPARE(label, shown);
    // What the caller passed is shown as text, never read as markup (a title or body from a file or the database).
    QCOMPARE(bodyFormat, Qt::PlainText);
    QCOMPARE(titleFormat, Qt::PlainText);
    QCOMPARE(body, original);
}

void TestMessageForm::bodyGrowsWithItsText_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("short") << "Saved.";
    // Twelve repetitions make a body that wraps over many lines.
    QTest::newRow("many words") << QString("Calibration changes have not been saved. ").repeated(12);
    QTest::newRow("long connection string")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data_Source=/var/lib/Orvane/Tarnwick/gages.mdb;Persist";
    QTest::newRow("long path") << "/home/workshop/quality/measuring-instruments/register/2024/gages-backup.mdb";
    // One run without spaces, wider than the screen, which word wrap alone cannot break.
    QTest::newRow("run wider than the screen")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data_Source=C:gages.mdb;Persist_Security_Info=False;"
           "Jet_OLEDB:Database_Password=xyzxyzxyzxyz;Jet_OLEDB:Engine_Type=5;Jet_OLEDB:Database_Locking_Mode=1";
    QTest::newRow("windows path") << "C:\\Users\\Public\\Documents\\Orvane\\Tarnwick\\calibration\\gages.mdb";
}

// Nothing of the body is clipped: laid out at the label's width, every line fits across and all lines fit down;
// the text is all there, and the buttons sit below the label inside the window.
void TestMessageForm::bodyGrowsWithItsText()
{
    QFETCH(QString, body);
    run("Title", body, 2, [&](TMessageForm &form) {
        QLabel *label = form.BodyLabel;
        // Lays the shown text out again with word wrap at the label's width; each line must fit
        // that width and the line heights must add up to no more than the label's height.
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->width());
            // On failure, the message shows the text from the line that overflows.
            QVERIFY2(line.naturalTextWidth() <= label->width(), qPrintable(label->text().mid(line.textStart())));
            height += line.height();
        }
        layout.endLayout();
        QVERIFY(height <= label->height());
        // The label may hold zero-width spaces as extra break points; without them it must equal
        // spacedBody.
        QCOMPARE(label->text().remove(QChar(0x200B)), TMessageForm::spacedBody(body));
        // The body label keeps a minimum size of 297 by 45.
        QVERIFY(label->width() >= 297 && label->height() >= 45);
        for (QPushButton *b : {form.Button1, form.Button2, form.Button3}) {
            // Each button starts at or below the label's bottom edge, so none covers the body.
            QVERIFY(b->y() >= label->geometry().bottom());
            QVERIFY(form.rect().contains(b->geometry()));
        }
        QVERIFY(form.rect().contains(label->geometry()));
        form.Button3->click();
    });
}

void TestMessageForm::answererReplacesDialog()
{
    seam::Question seen;
    // The answerer returns 7 and records the question, so the call below never builds a dialog.
    seam::setAnswerer([&](const seam::Question &q, QString *) {
        seen = q;
        return 7;
    });
    QCOMPARE(message_box("Delete?", "C:\\x", mkYesNoCancel), 7);
    QCOMPARE(seen.kind, seam::Question::AppMessage);
    QCOMPARE(seen.title, QStringLiteral("Delete?"));
    QCOMPARE(seen.body, QStringLiteral("C:\\x"));
    // mkYesNoCancel arrives as kind 2, the yes/no/cancel layout.
    QCOMPARE(seen.messageKind, 2);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Enter presses the default button: the first unless the question names another (a deletion names No).
void TestMessageForm::enterPressesTheDefaultButton_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<int>("result");
    QTest::newRow("yes/no/cancel, first") << int(mkYesNoCancel) << 0 << 6;
    QTest::newRow("yes/no/cancel, No") << int(mkYesNoCancel) << 7 << 7;
    QTest::newRow("yes/no, No") << int(mkYesNo) << 7 << 7;
    QTest::newRow("yes/cancel, Cancel") << int(mkYesCancel) << 2 << 2;
    // Yes/cancel has no No button, so a default of 7 falls back to the first button, Yes (6).
    QTest::newRow("no such button: first") << int(mkYesCancel) << 7 << 6;
}

void TestMessageForm::enterPressesTheDefaultButton()
{
    QFETCH(int, kind);
    QFETCH(int, defaultResult);
    QFETCH(int, result);
    const int answer = run("Delete?", "", kind, [](TMessageForm &form) {
        // Return goes to the focused widget, or to the form if nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Return);
    }, defaultResult);
    QCOMPARE(answer, result);
}

QTEST_MAIN(TestMessageForm)
#include "tst_messageform.moc"
