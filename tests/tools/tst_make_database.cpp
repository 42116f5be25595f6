// The database and user-data tools run as an administrator runs them: tools/make-database refuses a first
// administrator whose name no login accepts, and tools/lay-user-data lays the set where a relative destination
// points from the folder the command was given in.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

Run run(const QString &program, const QStringList &args, const QString &workingDir = QString(),
        const QByteArray &input = QByteArray())
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

}  // namespace

class MakeDatabaseTest : public QObject
{
    Q_OBJECT
private slots:
    void administratorName_data();
    void administratorName();
    void relativeDestination();

private:
    QTemporaryDir dir_;
};

void MakeDatabaseTest::administratorName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("refusal");   // empty: the database is made
    const QString wide = QString::fromUtf8("\xF0\x9D\x94\xB8");   // one character outside the BMP: two UTF-16 units
    QTest::newRow("50 characters") << QString(50, QLatin1Char('a')) << QByteArray();
    QTest::newRow("51 characters") << QString(51, QLatin1Char('a')) << QByteArray("a login accepts at most 50");
    QTest::newRow("50 units outside the BMP") << wide.repeated(25) << QByteArray();
    QTest::newRow("52 units outside the BMP") << wide.repeated(26) << QByteArray("a login accepts at most 50");
    QTest::newRow("blank") << QStringLiteral("   ") << QByteArray("login name is empty");
    QTest::newRow("control character") << QStringLiteral("chief\tone") << QByteArray("control character");
}

void MakeDatabaseTest::administratorName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, refusal);
    const QString path = dir_.filePath(QStringLiteral("%1.mdb").arg(QTest::currentDataTag()).replace(' ', '-'));
    const Run r = run(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/make-database"),
                      {QStringLiteral("--admin"), name, QStringLiteral("--password-stdin"), QStringLiteral("--hashpw"),
                       QStringLiteral(TARNWICK_BINARY_DIR "/hashpw"), path},
                      QString(), "a password\n");
    if (refusal.isEmpty()) {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(QFileInfo::exists(path));
        return;
    }
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(refusal), r.err.constData());
    QVERIFY(!QFileInfo::exists(path));   // nothing is made
}

void MakeDatabaseTest::relativeDestination()
{
    const QString top = dir_.filePath(QStringLiteral("lay"));
    QVERIFY(QDir().mkpath(top + QStringLiteral("/source/scripts")));
    for (const QString &file : {QStringLiteral("source/Tarnwick.ini"), QStringLiteral("source/scripts/a.bas")}) {
        QFile f(top + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x\n");
    }
    const Run r = run(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/lay-user-data"),
                      {QStringLiteral("source"), QStringLiteral("out")}, top);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(QFileInfo::exists(top + QStringLiteral("/out/Tarnwick.ini")));
    QVERIFY(QFileInfo::exists(top + QStringLiteral("/out/scripts/a.bas")));
    QVERIFY(!QFileInfo::exists(top + QStringLiteral("/source/out")));   // never inside the source folder
}

QTEST_MAIN(MakeDatabaseTest)
#include "tst_make_database.moc"
