// The program's data module on a MariaDB server that goes away and comes back (the server of the mariadb fixture):
// while it is away, saving a calibration and saving an edited gage fail with what was being done and why; the first
// command after it is back opens the connection again and says so once, the datasets are read again at the record
// the user was on with what was typed still pending, and the next save stores it. Nothing that failed is written on
// the user's behalf.
#include "app/data/CalibrationOperations.h"
#include "app/data/DataUnit1.h"
#include "app/data/DisplayedFields.h"
#include "platform/db/DbError.h"
#include "tests/platform/db/TestBackends.h"
#include "tests/support/MariadbServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace CalibrationOperations;
using Cause = DbError::Cause;

class ReconnectTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    QString dsn_;
    Connection setup_;
    std::unique_ptr<TDataModule1> dm_;

    Outcome save_calibration()
    {
        Entry entry;
        entry.gageId = dm_->MasterTable.fieldByName(QStringLiteral("gage_id")).value();
        entry.today = QDate(2030, 6, 15);
        entry.headerFields = DisplayedFields::fields_of(dm_->CalibrationHeaderQuery);
        return with_db_action(QStringLiteral("Saving the calibration"),
                              [&] { return record_calibration(dm_->ADOConnection1, entry); });
    }
    void save_gage_frequency(int frequency)
    {
        Dataset &master = dm_->MasterTable;
        master.edit();
        master.fieldByName(QStringLiteral("frequency")).setValue(frequency);
        with_db_action(QStringLiteral("Saving the gage"), [&] { master.post(); });
    }
    int stored(const QString &sql, const QVariantList &values = {})
    {
        return setup_.scalar(sql, values).toInt();
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!testdb::openBackend(QStringLiteral("mariadb"), setup_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        dsn_ = testdb::mariadbDsn(&why);
        for (const char *serial : {"C-1", "C-2", "C-3"})
            setup_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, frequency) VALUES (?, 12)"),
                        {QString::fromLatin1(serial)});
        dm_ = std::make_unique<TDataModule1>();
        DataModule1 = dm_.get();
        QString error;
        QVERIFY2(dm_->ADOConnection1.openDsnFile(dsn_, &error), qPrintable(error));
        // The datasets of the pages that read and write gages (the overdue list needs the settings of a start).
        for (Dataset *ds : {&dm_->MasterTable, &dm_->GageLogTable, &dm_->TestPointsTable,
                            &dm_->CalibrationHeaderQuery})
            ds->open();
    }
    void cleanupTestCase()
    {
        if (!dsn_.isEmpty())
            mariadb_server::resume(dsn_);   // the shared server stays up for the tests after this one
        dm_.reset();
        DataModule1 = nullptr;
    }

    void serverGoneAndBack()
    {
        Dataset &master = dm_->MasterTable;
        QVERIFY(master.locate(QStringLiteral("gagesn"), {QStringLiteral("C-2")}));
        const QVariant gage = master.fieldByName(QStringLiteral("gage_id")).value();
        QString why;
        QVERIFY2(mariadb_server::halt(dsn_, &why), qPrintable(why));

        try {
            save_calibration();
            QFAIL("a calibration was saved on a server that is gone");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), Cause::LostConnection);
            QVERIFY2(e.message().startsWith(QLatin1String("Saving the calibration failed: the connection to the "
                                                          "database server was lost")),
                     qPrintable(e.message()));
        }
        try {
            save_gage_frequency(24);
            QFAIL("a gage was saved on a server that is gone");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), Cause::LostConnection);
            QVERIFY2(e.message().startsWith(QLatin1String("Saving the gage failed: the connection to the database "
                                                          "server was lost")),
                     qPrintable(e.message()));
        }
        QVERIFY(dm_->database_connected());   // the next command tries again

        QVERIFY2(mariadb_server::resume(dsn_, &why), qPrintable(why));
        int told = 0;
        try {
            save_calibration();
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), Cause::Reopened);
            QCOMPARE(e.message(), QStringLiteral("The connection to the database server was lost and has been opened "
                                                 "again; the last change was not saved, check it and try again"));
            ++told;
        }
        QCOMPARE(told, 1);
        QCoreApplication::processEvents();   // the datasets are read again once the command has ended

        // At the same gage, the unsaved edit still pending with what was typed; the database holds the old value.
        QVERIFY(master.isEditing());
        QCOMPARE(master.fieldByName(QStringLiteral("gage_id")).value().toLongLong(), gage.toLongLong());
        QCOMPARE(master.fieldByName(QStringLiteral("frequency")).asInteger(), 24);
        QString error;
        QVERIFY2(setup_.openDsnFile(dsn_, &error), qPrintable(error));
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM calibrationheader")), 0);
        QCOMPARE(stored(QStringLiteral("SELECT frequency FROM gagemaster WHERE gage_id = ?"), {gage}), 12);

        // The following writes work, once each.
        QCOMPARE(save_calibration().status, Outcome::Saved);
        save_gage_frequency(24);
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM calibrationheader")), 1);
        QCOMPARE(stored(QStringLiteral("SELECT frequency FROM gagemaster WHERE gage_id = ?"), {gage}), 24);
    }

    // B types a gage's description, A saves its own, and B saves: refused with the message a changed record gets,
    // B's text still typed and A's stored - also when the server went away and came back between B's typing and B's
    // save, and B's first save met the lost connection.
    void anotherUsersSaveIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("connection kept") << false;
        QTest::newRow("server restarted between") << true;
    }
    void anotherUsersSaveIsNotOverwritten()
    {
        QFETCH(bool, restart);
        const QString serial = restart ? QStringLiteral("R-2") : QStringLiteral("R-1");
        QString error;
        setup_.close();
        QVERIFY2(setup_.openDsnFile(dsn_, &error), qPrintable(error));
        setup_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, GageDescription, GageLocation, frequency) "
                                   "VALUES (?, 'Caliper', 'Shop', 12)"),
                    {serial});
        Dataset &master = dm_->MasterTable;
        master.refresh();
        QVERIFY(master.locate(QStringLiteral("gagesn"), {serial}));
        const QVariant gage = master.fieldByName(QStringLiteral("gage_id")).value();
        master.edit();
        master.fieldByName(QStringLiteral("GageDescription")).setValue(QStringLiteral("B's caliper"));
        setup_.exec(QStringLiteral("UPDATE gagemaster SET GageDescription = 'A''s caliper' WHERE gage_id = ?"), {gage});
        const auto save = [&] {
            try {
                with_db_action(QStringLiteral("Saving the gage"), [&] { master.post(); });
            } catch (const DbError &e) {
                return e.cause();
            }
            return Cause::Other;
        };
        if (restart) {
            QString why;
            QVERIFY2(mariadb_server::halt(dsn_, &why), qPrintable(why));
            QCOMPARE(save(), Cause::LostConnection);
            QVERIFY2(mariadb_server::resume(dsn_, &why), qPrintable(why));
            QCOMPARE(save(), Cause::Reopened);
            QCoreApplication::processEvents();   // the datasets are read again once the command has ended
            setup_.close();
            QVERIFY2(setup_.openDsnFile(dsn_, &error), qPrintable(error));
        }
        QCOMPARE(save(), Cause::ChangedByOtherUser);
        QVERIFY(master.isEditing());
        QCOMPARE(master.fieldByName(QStringLiteral("gage_id")).value().toLongLong(), gage.toLongLong());
        QCOMPARE(master.fieldByName(QStringLiteral("GageDescription")).asString(), QStringLiteral("B's caliper"));
        QCOMPARE(setup_.scalar(QStringLiteral("SELECT GageDescription FROM gagemaster WHERE gage_id = ?"), {gage})
                     .toString(),
                 QStringLiteral("A's caliper"));
        master.cancel();
    }
};

QTEST_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
