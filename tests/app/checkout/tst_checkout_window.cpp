#include <QTest>
class TestCheckOutWindow : public QObject { Q_OBJECT };
QTEST_MAIN(TestCheckOutWindow)
#include "tst_checkout_window.moc"
