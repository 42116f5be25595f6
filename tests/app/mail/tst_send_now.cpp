// "Send Now" on the settings page in the running program: the result shows beside the button, as on the status
// bar, for a list that went out and for sends that failed.
#include "tests/app/settings/FrameFixture.h"
#include "tests/support/TestOutput.h"

#include "app/ui/MainUnit.h"
#include "tests/support/SmtpFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

class SendNowTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { fx.finish(); }
    void resultBesideButton_data();
    void resultBesideButton();

private:
    FrameFixture fx;
};

void SendNowTest::resultBesideButton_data()
{
    QTest::addColumn<QString>("port");       // "tls": the fixture's server; else this port
    QTest::addColumn<bool>("goodPassword");
    QTest::addColumn<QString>("shown");      // the text beside the button, or its start ending in "*"
    QTest::newRow("sent") << "tls" << true << "Email Sent";
    QTest::newRow("password refused") << "tls" << false << "ERROR: *";
    QTest::newRow("nothing listens") << "1" << true << "ERROR: *";
}

void SendNowTest::resultBesideButton()
{
    QFETCH(QString, port);
    QFETCH(bool, goodPassword);
    QFETCH(QString, shown);
    SMTP_SERVERS(s);
    const QString to = smtpfixture::uniqueAddress(QStringLiteral("sendnow"));
    const QString ini = QStringLiteral("[Tarnwick]\r\nSMTPServer=127.0.0.1\r\nEmailPort=%1\r\nSMTPUser=%2\r\n"
                                       "SMTPPass=%3\r\nEmailAddresses=%4\r\nSMTPCAFile=%5\r\n")
                            .arg(port == QLatin1String("tls") ? QString::number(s.starttlsPort) : port, s.user,
                                 goodPassword ? s.password : QStringLiteral("wrong"), to, s.caFile);
    QVERIFY(fx.prepare(ini.toUtf8().constData()));
    QVERIFY(fx.start());
    MainForm->resize(676, 626);
    fx.openView();
    TFrame1 *f = fx.frame();
    f->SettingsCalibration->click();
    QCOMPARE(f->SendResultLabel->text(), QString());
    f->SendEmailButton->click();
    const QString text = f->SendResultLabel->text();
    if (shown.endsWith(QLatin1Char('*')))
        QVERIFY2(text.startsWith(shown.chopped(1)) && text.size() > shown.size(), qPrintable(text));
    else
        QCOMPARE(text, shown);
    QCOMPARE(text, MainForm->status_text(1));
    QCOMPARE(s.received(to).present, shown == QLatin1String("Email Sent"));
    // Beside the button, in the mail group, where the user looks.
    QVERIFY(MainForm->AdvToolBarPager1->isApplicationMenuOpen());
    QVERIFY(f->SendResultLabel->isVisible());
    QCOMPARE(f->SendResultLabel->parentWidget(), f->AdvGroupBox2);
    QVERIFY(f->SendResultLabel->geometry().left() >= f->SendEmailButton->geometry().right());
    QCoreApplication::processEvents();
    QLabel *result = f->SendResultLabel;
    QVERIFY2(result->height() >= result->heightForWidth(result->width()), "the result is cut");
    QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("send-now-") + QString::fromLatin1(QTest::currentDataTag())
                                  .replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".png"))));
}

QTEST_MAIN(SendNowTest)
#include "tst_send_now.moc"
