// What the user put into the Calibration page and has not saved: the date a new calibration takes, and the question
// before anything empties or reloads the editor, the results or the history.
#include "tests/app/calibration/CalibrationWalkFixture.h"

#include "app/ui/settings/admin/DatabaseAdminCommands.h"

using namespace calibrationwalk;
using editgagefixture::Window;

class TestCalibrationUnsaved : public QObject
{
    Q_OBJECT
    std::unique_ptr<Window> w_;
    QString memoAnswer_;

    void start()
    {
        calibration_edited = false;
        w_ = std::make_unique<Window>();
        QVERIFY(w_->start(kSql));
        // Questions answered with the fixture's answer; the memo dialog with the text the test gives.
        seam::setAnswerer([this](const seam::Question &question, QString *input) {
            w_->questions.append(question);
            if (question.kind == seam::Question::InputBox) {
                *input = memoAnswer_;
                return 1;
            }
            return w_->answer;
        });
        MainForm->show();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        click_tab(mpFindGage);
        Dataset &master = DataModule1->MasterTable;
        QVERIFY(master.locate(QStringLiteral("gagesn"), {QStringLiteral("G-0003")}));
        MainForm->cxFindGageGridDBTableView1->setFocusedSourceRow(master.recNo(), true);
        click_tab(mpCalibration);
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpCalibration));
        QCOMPARE(DataModule1->CalibrationHeaderQuery.recordCount(), 2);
    }

    int calibrations(const QString &where = QStringLiteral("1 = 1"))
    {
        return stored(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE ") + where).toInt();
    }

private slots:
    void cleanup()
    {
        w_.reset();
        auto_save = false;
    }
    void newCalibrationDate_data();
    void newCalibrationDate();
    void inputIsAskedAboutFirst_data();
    void inputIsAskedAboutFirst();
    void refusedSaveKeepsTheUser_data();
    void refusedSaveKeepsTheUser();
};

void TestCalibrationUnsaved::newCalibrationDate_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QDate>("dated");   // the new calibration's date; its due date is a year on
    const QDate today = QDate::currentDate();
    const QDate picked(2024, 1, 15);
    const QDate typed(2024, 2, 20);
    QTest::newRow("old calibration shown, one value typed") << QStringList{"ctrl 1", "remark"} << today;
    QTest::newRow("newer calibration shown, one value typed") << QStringList{"ctrl 0", "remark"} << today;
    QTest::newRow("old calibration shown, Tab through its date") << QStringList{"ctrl 1", "tab date", "remark"}
                                                                   << today;
    QTest::newRow("old calibration shown, Tab through, emptied") << QStringList{"ctrl 1", "tab date", "click 0",
                                                                                 "remark"}
                                                                  << today;
    QTest::newRow("date picked, then an old calibration shown") << QStringList{"pick", "ctrl 1", "remark"} << today;
    QTest::newRow("date picked, then the editor emptied") << QStringList{"pick", "click 0", "remark"} << today;
    QTest::newRow("old calibration shown, then a date picked") << QStringList{"ctrl 1", "pick"} << picked;
    QTest::newRow("old calibration shown, then a date typed") << QStringList{"ctrl 1", "type date"} << typed;
    QTest::newRow("date typed") << QStringList{"type date", "remark"} << typed;
    QTest::newRow("date picked") << QStringList{"pick", "remark"} << picked;
}

// The date a save uses is the one the user typed or picked after the editor was last filled or emptied; a date only
// shown is not entered, and the calibration is today's. The due date follows from the same date.
void TestCalibrationUnsaved::newCalibrationDate()
{
    QFETCH(QStringList, steps);
    QFETCH(QDate, dated);
    start();
    w_->answer = 7;   // a date picked is input: a row clicked after it asks, and No drops it
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("ctrl ")) || step.startsWith(QLatin1String("click ")))
            click_history(step.section(QLatin1Char(' '), 1).toInt(), step.startsWith(QLatin1String("ctrl")));
        else if (step == "remark")
            type_item(QStringLiteral("Remarks"), QStringLiteral("Typed5"));
        else if (step == "pick")
            pick_date(QDate(2024, 1, 15));
        else if (step == "type date")
            type_item(QStringLiteral("calibrationdate"), DateText::show(QDate(2024, 2, 20)));
        else if (step == "tab date")
            tab_through_date();
        if (QTest::currentTestFailed())
            return;
    }
    button("SaveNewCalibrationButton")->click();
    QCOMPARE(calibrations(), 4);
    const QVariant key = stored(QStringLiteral("SELECT MAX(calibration_id) FROM calibrationheader"));
    QCOMPARE(stored(QStringLiteral("SELECT gage_id FROM calibrationheader WHERE calibration_id = ?"), {key}).toInt(), 3);
    QCOMPARE(Field::toDateTime(stored(QStringLiteral("SELECT calibrationdate FROM calibrationheader WHERE "
                                                      "calibration_id = ?"), {key})).date(),
             dated);
    QCOMPARE(Field::toDateTime(stored(QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = 3"))).date(),
             dated.addMonths(12));
}

void TestCalibrationUnsaved::inputIsAskedAboutFirst_data()
{
    QTest::addColumn<QString>("input");     // "text" an item typed, "memo" its memo dialog, "file" its file choice,
                                            // "result" a test point result (the editor left open), "history" a
                                            // history cell with Edit Grid on, "nothing"
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");        // 6 Yes, 7 No, 2 Cancel; 0: "Auto Save Gage Edits" on
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");        // a new calibration of G-0003 holds the input

    for (const char *command : {"close", "page Find Gage", "page Overdue", "scan G-0005", "scan G-0003", "Back",
                                "Forward", "ctrl 1", "click 1"})
        QTest::addRow("text, %s, Yes", command) << "text" << QString(command) << 6 << true << true;
    for (const char *command : {"close", "page Find Gage", "scan G-0005", "Back", "ctrl 1"})
        QTest::addRow("text, %s, No", command) << "text" << QString(command) << 7 << true << false;
    for (const char *command : {"close", "page Check-In", "Forward"})
        QTest::addRow("text, %s, Cancel", command) << "text" << QString(command) << 2 << true << true;
    for (const char *command : {"page Find Gage", "Back", "close"})
        QTest::addRow("text, %s, auto save", command) << "text" << QString(command) << 0 << false << true;
    for (const char *input : {"memo", "file", "result"}) {
        for (const char *command : {"Back", "Forward", "page Find Gage", "scan G-0005", "close", "ctrl 0"}) {
            QTest::addRow("%s, %s, Yes", input, command) << QString(input) << QString(command) << 6 << true << true;
            QTest::addRow("%s, %s, No", input, command) << QString(input) << QString(command) << 7 << true << false;
        }
    }
    QTest::newRow("result, Save New Calibration") << "result" << "Save New Calibration" << 6 << false << true;
    for (const char *command : {"new calibration field"})
        QTest::addRow("text, %s, Yes", command) << "text" << QString(command) << 6 << true << true;
    for (const char *command : {"Back", "Forward", "page Find Gage", "close"})
        QTest::addRow("history cell, %s", command) << "history" << QString(command) << 7 << false << false;
    for (const char *command : {"Back", "page Find Gage", "scan G-0005", "ctrl 1"})
        QTest::addRow("nothing, %s", command) << "nothing" << QString(command) << 6 << false << false;
}

// Any input in the editor, its memo dialog, its file choice or the results is asked about before anything empties
// or reloads them: Yes and Cancel save it as a new calibration of the gage it was typed for, No drops it, and with
// auto save it is saved without a question. A history cell typed with Edit Grid on is stored on its own row.
void TestCalibrationUnsaved::inputIsAskedAboutFirst()
{
    QFETCH(QString, input);
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    start();
    auto_save = answer == 0;
    w_->answer = answer == 0 ? 6 : answer;
    const QString typed = QStringLiteral("Typed7");
    const QString file = w_->path(QStringLiteral("certificate.pdf"));
    QString where;   // the new calibration holding the input
    if (input == "text") {
        type_item(QStringLiteral("Remarks"), typed);
        where = QStringLiteral("Remarks = 'Typed7'");
    } else if (input == "memo") {
        memoAnswer_ = typed;
        memo_item(QStringLiteral("Notes"));
        where = QStringLiteral("Notes = 'Typed7'");
    } else if (input == "file") {
        w_->chosenFiles = {file};
        file_item(QStringLiteral("CertHyperlink"));
        where = QStringLiteral("CertHyperlink = '%1'").arg(file);
    } else if (input == "result") {
        type_result(0, typed);   // alone: every editor item stays empty
        where = QStringLiteral("calibration_id IN (SELECT calibration_id FROM testpointresults WHERE result = "
                               "'Typed7')");
    } else if (input == "history") {
        history_edit_grid(true);
        history()->setFocusedSourceRow(1, true);
        type_history(QStringLiteral("Remarks"), typed);
    }
    if (QTest::currentTestFailed())
        return;
    w_->questions.clear();

    if (command == "close") {
        QVERIFY(MainForm->close());
        QString error;   // closing closed the connection
        QVERIFY2(DataModule1->ADOConnection1.openSqliteFile(w_->folder() + QStringLiteral("gages.mdb"), &error),
                 qPrintable(error));
    } else if (command == "page Find Gage") {
        click_tab(mpFindGage);
    } else if (command == "page Overdue") {
        click_tab(mpOverdue);
    } else if (command == "page Check-In") {
        click_tab(mpCheckIn);
    } else if (command.startsWith(QLatin1String("scan "))) {
        scan_find(command.mid(5));
    } else if (command == "Back" || command == "Forward") {
        button(command == "Back" ? "CalibrationBackButton" : "CalibrationForwardButton")->click();
    } else if (command.startsWith(QLatin1String("ctrl ")) || command.startsWith(QLatin1String("click "))) {
        click_history(command.section(QLatin1Char(' '), 1).toInt(), command.startsWith(QLatin1String("ctrl")));
    } else if (command == "Save New Calibration") {
        button("SaveNewCalibrationButton")->click();
    } else if (command == "new calibration field") {   // the editor is built again with the new column
        FieldRequest request;
        request.table = DatabaseAdmin::CalibrationTable;
        request.name = QStringLiteral("Witness");
        AddDatabaseFieldButtonClick(*MainForm, request);
        QVERIFY(bar()->rowOfField(QStringLiteral("Remarks")) >= 0);
    }
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(w_->titles().contains(QStringLiteral("Calibration changes have not been saved")), asked);
    QVERIFY2(!w_->titles().contains(QStringLiteral("No data entered")), qPrintable(w_->titles().join(", ")));
    // A new calibration only when saved, and then of G-0003 with the input; no other gage has one.
    QCOMPARE(calibrations(), saved ? 4 : 3);
    QCOMPARE(calibrations(QStringLiteral("gage_id <> 3")), 1);
    if (!where.isEmpty())
        QCOMPARE(calibrations(QStringLiteral("gage_id = 3 AND ") + where), saved ? 1 : 0);
    if (input == "history") {   // on the row it was typed into, and on no other
        QCOMPARE(stored(QStringLiteral("SELECT Remarks FROM calibrationheader WHERE calibration_id = 1")).toString(),
                 typed);
        QCOMPARE(calibrations(QStringLiteral("Remarks = 'Typed7'")), 1);
    }
    if (saved)
        QCOMPARE(Field::toDateTime(stored(QStringLiteral("SELECT MAX(calibrationdate) FROM calibrationheader WHERE ")
                                          + where)).date(),
                 QDate::currentDate());
}

void TestCalibrationUnsaved::refusedSaveKeepsTheUser_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : {"close", "page Find Gage", "page Edit Gage", "scan G-0005", "Back", "ctrl 1", "click 0"})
        QTest::newRow(command) << QString(command);
}

// Yes to the question, and the save refuses what was typed (too long for its column): the command does not go on.
// The user stays on the Calibration page of the same gage with the text, still marked unsaved.
void TestCalibrationUnsaved::refusedSaveKeepsTheUser()
{
    QFETCH(QString, command);
    start();
    w_->answer = 6;
    const int remarks = bar()->rowOfField(QStringLiteral("Remarks"));
    qobject_cast<QLineEdit *>(bar()->editor(remarks))->setMaxLength(32767);   // as a paste from elsewhere may
    const QString tooLong(60, QLatin1Char('x'));
    type_item(QStringLiteral("Remarks"), tooLong);
    w_->questions.clear();
    if (command == "close")
        QVERIFY(!MainForm->close());
    else if (command == "page Find Gage")
        click_tab(mpFindGage);
    else if (command == "page Edit Gage")
        click_tab(mpEditGage);
    else if (command.startsWith(QLatin1String("scan ")))
        scan_find(command.mid(5));
    else if (command == "Back")
        button("CalibrationBackButton")->click();
    else
        click_history(command.section(QLatin1Char(' '), 1).toInt(), command.startsWith(QLatin1String("ctrl")));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w_->titles(), (QStringList{"Calibration changes have not been saved", "Error: String to big for field"}));
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpCalibration));
    QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), int(mpCalibration));
    QCOMPARE(current_page, int(mpCalibration));
    QCOMPARE(CalibrationPage->Label2->text(), QStringLiteral("G-0003"));
    QCOMPARE(DataModule1->MasterTable.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("G-0003"));
    QCOMPARE(bar()->text(remarks), tooLong);
    QVERIFY(calibration_edited);
    QCOMPARE(calibrations(), 3);
}

QTEST_MAIN(TestCalibrationUnsaved)
#include "tst_calibration_unsaved.moc"
