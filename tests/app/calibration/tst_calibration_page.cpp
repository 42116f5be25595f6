// The Calibration page in the running program: the road of "Save New Calibration" and its variants, the scripts that
// follow a save, the history row's click and deletion, Back and Forward, the permissions.
#include "tests/app/calibration/CalibrationPageTest.h"

namespace {

// Gage 1 "CAL-1" is overdue (due 10 days ago, 12 months, 5 uses) with test points "Zero" and "Span" and one past
// calibration holding one result; gage 2 "CAL-2" is inactive; gage 3 "CAL-3" has frequency 0 and a gage script.
const char *fixtureRows = R"(
ALTER TABLE calibrationheader ADD Technician VARCHAR(10);
ALTER TABLE calibrationheader ADD Passed BOOLEAN;
ALTER TABLE calibrationheader ADD Remarks MEMO;
ALTER TABLE calibrationheader ADD Standard VARCHAR(20);
ALTER TABLE calibrationheader ADD CertHyperlink VARCHAR(200);
DELETE FROM calibrationcolumns;
INSERT INTO calibrationcolumns ("order", fieldname, heading, listitems) VALUES
  (1, 'calibrationdate', 'Calibration Date', NULL),
  (2, 'Technician', 'Technician', NULL),
  (3, 'Passed', 'Passed', NULL),
  (4, 'Remarks', 'Notes', NULL),
  (5, 'Standard', 'Standard', 'Block A' || char(13) || char(10) || 'Block B'),
  (6, 'Missing', 'Not There', NULL),
  (7, 'CertHyperlink', 'Certificate', NULL);
UPDATE gagemaster SET GageDescription = 'Outside micrometer', GageLocation = 'Bench 3' WHERE gage_id = 1;
INSERT INTO testpoints (gage_id, test_point) VALUES (1, 'Zero'), (1, 'Span');
INSERT INTO calibrationheader (gage_id, calibrationdate, Technician) VALUES (1, '2024-05-02 00:00:00', 'Ann');
INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (1, 2, '25.001');
UPDATE gagemaster SET calscriptmemo = 'print 1' WHERE gage_id = 3;
)";

}  // namespace

void CalibrationPageTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(folder()));
    qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());
    pages_enabled = startup_done = layout_ready = false;
    current_page = new_page = previous_page = mpOverdue;
    calibration_edited = recompile_default_script = auto_save = false;
    questions_.clear();
    scriptCalls_.clear();
    activeAnswer_ = 6;
    loginUser_ = QStringLiteral("tester");
    seam::setAnswerer([this](const seam::Question &question, QString *input) {
        questions_ << question;
        if (question.kind == seam::Question::InputBox) {
            *input += QStringLiteral("\nchecked");
            return 1;
        }
        return question.title == QLatin1String("Active Gage") ? activeAnswer_ : 6;
    });
    LoginDialog::setAnswerer([this](QString *user, QString *password) {
        *user = loginUser_;
        password->clear();
        return true;
    });
    // The engine is replaced by a recorder: which script was compiled, and each run.
    ScriptAfterCalibration::compile_script = [this](const QString &source) {
        scriptCalls_ << QStringLiteral("compile ") + source;
        return source.contains(QLatin1String("syntax error")) ? -1 : 0;
    };
    ScriptAfterCalibration::run_script = [this] { scriptCalls_ << QStringLiteral("run"); };
    startup_hooks::compile_default_script = [] {};
    ScriptAfterCalibration::default_script = QStringLiteral("print 0");

    QFile ini(folder() + QStringLiteral("Tarnwick.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\nOverDueTime=1\r\nUseColorLabels=1\r\n"
              "StartYearColor=2020\r\nYear1Color=255\r\nYear2Color=65280\r\nYear3Color=16711680\r\n"
              "Year4Color=65535\r\nYear5Color=16776960\r\n");
    ini.close();
    fixture::Database db;
    QString error;
    QVERIFY2(db.create(folder() + QStringLiteral("gages.mdb"), &error), qPrintable(error));
    QVERIFY2(db.addUser(QStringLiteral("tester"), &error), qPrintable(error));
    QVERIFY2(db.addUser(QStringLiteral("viewer"), &error, false), qPrintable(error));
    QVERIFY(db.addGage(QStringLiteral("CAL-1"), -10, true, 12, 5, 0, 0, &error));
    QVERIFY(db.addGage(QStringLiteral("CAL-2"), -10, false, 12, 0, 0, 0, &error));
    QVERIFY(db.addGage(QStringLiteral("CAL-3"), -10, true, 0, 0, 0, 0, &error));
    QVERIFY2(db.run(fixtureRows, &error), qPrintable(error));
}

void CalibrationPageTest::cleanup()
{
    if (started_)
        finish_application();
    started_ = false;
    ScriptAfterCalibration::compile_script = {};
    ScriptAfterCalibration::run_script = {};
    ScriptAfterCalibration::default_script.clear();
    startup_hooks::compile_default_script = {};
    startup_hooks::show_calibration = {};
    startup_hooks::setup_grids = {};
    seam::setAnswerer({});
    LoginDialog::setAnswerer({});
    dir_.reset();
}

// Starts the program, stands on the gage in the page the user comes from, and opens the Calibration page.
void CalibrationPageTest::startOn(int gageId, int fromPage)
{
    started_ = true;
    const StartResult result = start_application({QStringLiteral("tarnwick")});
    QVERIFY(!result.quit);
    MainForm->resize(1000, 760);
    MainForm->show();
    QVERIFY(DataModule1->MasterTable.locate(QStringLiteral("gage_id"), {gageId}));
    if (fromPage == mpOverdue)
        QVERIFY(DataModule1->OverDueTable.locate(QStringLiteral("gage_id"), {gageId}));
    MainForm->AdvToolBarPager1->setCurrentIndex(fromPage);
    MainForm->AdvToolBarPager1->setCurrentIndex(mpCalibration);
    QCOMPARE(current_page, int(mpCalibration));
    QCOMPARE(previous_page, fromPage);
    questions_.clear();   // the start's own messages (the missing settings field) are checked elsewhere
}

void CalibrationPageTest::type(const QString &field, const QString &text)
{
    InspectorBar *bar = page()->CalibrationInspectorBar;
    const int row = bar->rowOfField(field);
    QVERIFY2(row >= 0, qPrintable(field));
    QWidget *editor = bar->editor(row);
    auto *edit = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

void CalibrationPageTest::setResult(int row, const QString &text)
{
    QTableWidgetItem *item = page()->CalibrationTestPointGrid->item(row, 1);
    QVERIFY(item);
    QVERIFY(item->flags() & Qt::ItemIsEditable);
    item->setText(text);
}

void CalibrationPageTest::clickSave()
{
    QToolButton *save = MainForm->findChild<QToolButton *>(QStringLiteral("SaveNewCalibrationButton"));
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

QVariant CalibrationPageTest::sql(const QString &statement, const QVariantList &values)
{
    return DataModule1->ADOConnection1.scalar(statement, values);
}

QStringList CalibrationPageTest::titles() const
{
    return testseam::titles(questions_);
}

void CalibrationPageTest::editorFromSettings()
{
    started_ = true;
    QVERIFY(!start_application({QStringLiteral("tarnwick")}).quit);
    // The settings row naming a field the header lacks was reported when the editor was built, and got no item.
    QVERIFY(titles().contains(QStringLiteral("Field \"Missing\" not found")));
    InspectorBar *bar = page()->CalibrationInspectorBar;
    QCOMPARE(bar->rowCount(), 6);
    const QList<std::pair<QString, EditorRow::Kind>> expected{{"calibrationdate", EditorRow::Date},
                                                              {"Technician", EditorRow::Text},
                                                              {"Passed", EditorRow::Boolean},
                                                              {"Remarks", EditorRow::Memo},
                                                              {"Standard", EditorRow::Values}};
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(bar->rows().at(row).fieldName, expected.at(row).first);
        QCOMPARE(bar->rows().at(row).kind, expected.at(row).second);
    }
    QCOMPARE(bar->rows().at(4).values, (QStringList{"Block A", "Block B"}));
    QVERIFY(qobject_cast<QCheckBox *>(bar->editor(2)));
    QCOMPARE(qobject_cast<QComboBox *>(bar->editor(4))->count(), 3);   // an empty choice, then the list
    QCOMPARE(qobject_cast<QLineEdit *>(bar->editor(1))->maxLength(), 10);
    // The history columns take the settings' captions.
    GridView *history = MainForm->cxCalibrationHistoryGridDBTableView1;
    QCOMPARE(history->columnCaption(history->columnOfField(QStringLiteral("Technician"))), QStringLiteral("Technician"));
    QCOMPARE(history->columnCaption(history->columnOfField(QStringLiteral("calibrationdate"))),
             QStringLiteral("Calibration Date"));
    // The Find Gage grid has its label column first.
    GridView *findGage = MainForm->cxFindGageGridDBTableView1;
    const int label = findGage->columnOfField(QStringLiteral("FindGageLabelColor"));
    QVERIFY(label >= 0);
    QCOMPARE(findGage->columnPosition(label), 0);
    QCOMPARE(findGage->columnCaption(label), QStringLiteral("Label"));
    QCOMPARE(findGage->cellText(0, label), QStringLiteral("N/A"));   // gage 1 is overdue
    // Status columns of the gage grids get the status icons: an empty item, then one per status in use (the
    // built-in 0 to 3: the settings name no icons).
    const QList<GridImageItem> &items = findGage->gridColumn(findGage->columnOfField(QStringLiteral("checkedout"))).imageItems;
    QCOMPARE(items.size(), 5);
    QVERIFY(items.at(0).value.isNull());
    QCOMPARE(items.at(2).value, QVariant(1));
    QCOMPARE(items.at(2).description, QStringLiteral("Out"));
    // The gage grids take their captions from gagecolumns.
    QCOMPARE(findGage->columnCaption(findGage->columnOfField(QStringLiteral("gagesn"))), QStringLiteral("Serial Number"));
    QCOMPARE(findGage->gridColumn(findGage->columnOfField(QStringLiteral("gagememo"))).memoEditor, true);
}

// The whole road: from the Overdue page, a calibration with a typed date and results; the history gains the row,
// the gage is due one frequency later with no uses, the results are stored by test point, the Overdue list drops
// the gage, and the editor is empty again.
void CalibrationPageTest::saveRoad()
{
    startOn(1, mpOverdue);
    const int overdueBefore = DataModule1->OverDueTable.recordCount();
    QCOMPARE(DataModule1->CalibrationHeaderQuery.recordCount(), 1);
    QCOMPARE(page()->CalibrationTestPointGrid->rowCount(), 2);
    QCOMPARE(page()->CalibrationTestPointGrid->item(0, 0)->text(), QStringLiteral("Span"));   // name order
    DataModule1->ADOConnection1.exec(QStringLiteral("UPDATE gagemaster SET frequency = 1 WHERE gage_id = 1"));

    const QDate calibrated(QDate::currentDate().year() + 1, 1, 31);
    type(QStringLiteral("calibrationdate"), calibrated.toString(Qt::ISODate));
    type(QStringLiteral("Technician"), QStringLiteral("Bob"));
    QVERIFY(calibration_edited);
    setResult(0, QStringLiteral("25.000"));
    setResult(1, QStringLiteral("0.000"));
    clickSave();

    QCOMPARE(titles(), QStringList());
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE gage_id = 1")).toInt(), 2);
    const QVariant id = sql(QStringLiteral("SELECT MAX(calibration_id) FROM calibrationheader"));
    QCOMPARE(sql(QStringLiteral("SELECT Technician FROM calibrationheader WHERE calibration_id = ?"), {id}).toString(),
             QStringLiteral("Bob"));
    QCOMPARE(Field::toDateTime(sql(QStringLiteral("SELECT calibrationdate FROM calibrationheader WHERE calibration_id = ?"),
                                   {id})).date(),
             calibrated);
    QCOMPARE(sql(QStringLiteral("SELECT NumUses FROM calibrationheader WHERE calibration_id = ?"), {id}).toInt(), 5);
    const QDate due(calibrated.year(), 2, QDate::isLeapYear(calibrated.year()) ? 29 : 28);
    QCOMPARE(Field::toDateTime(sql(QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = 1"))).date(), due);
    QCOMPARE(sql(QStringLiteral("SELECT UsesSinceCalibration FROM gagemaster WHERE gage_id = 1")).toInt(), 0);
    QCOMPARE(sql(QStringLiteral("SELECT result FROM testpointresults r JOIN testpoints p ON p.testpoint_id = r.testpoint_id"
                                " WHERE r.calibration_id = ? AND p.test_point = 'Span'"), {id}).toString(),
             QStringLiteral("25.000"));
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = ?"), {id}).toInt(), 2);

    QCOMPARE(DataModule1->CalibrationHeaderQuery.recordCount(), 2);   // the history shows it, newest first
    QCOMPARE(DataModule1->CalibrationHeaderQuery.fieldByName(QStringLiteral("calibration_id")).value().toInt(), id.toInt());
    QCOMPARE(DataModule1->OverDueTable.recordCount(), overdueBefore - 1);
    QVERIFY(!DataModule1->OverDueTable.locate(QStringLiteral("gage_id"), {1}));
    QCOMPARE(page()->GageDueDateLabel->text(), Field::displayText(Field::DateTime, QDateTime(due, QTime(0, 0))));
    QCOMPARE(page()->CalibrationInspectorBar->text(1), QString());
    QVERIFY(!calibration_edited);
    // The status bar says so; the typed results stay on screen as saved, and a second Save finds nothing entered.
    QCOMPARE(MainForm->status_text(1), QStringLiteral("Calibration Saved: CAL-1"));
    QStringList shown;
    for (int row = 0; row < page()->CalibrationTestPointGrid->rowCount(); ++row)
        shown << page()->CalibrationTestPointGrid->item(row, 1)->text();
    QVERIFY2(shown.contains(QStringLiteral("25.000")), qPrintable(shown.join(',')));
    clickSave();
    QCOMPARE(titles(), QStringList{"No data entered"});
}

void CalibrationPageTest::saveVariants_data()
{
    QTest::addColumn<int>("gage");
    QTest::addColumn<int>("activeAnswer");
    QTest::addColumn<QString>("technician");
    QTest::addColumn<int>("stored");            // new calibrations
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("activeAfter");
    QTest::addColumn<QString>("editorAfter");   // the technician item's text after the click
    QTest::addColumn<int>("dueInMonths");       // -1: unchanged
    QTest::addColumn<bool>("editedAfter");      // what was typed still counts as not saved

    QTest::newRow("inactive, No") << 2 << 7 << "Eve" << 0 << QStringList{"Active Gage"} << false << "" << -1 << false;
    QTest::newRow("inactive, Yes") << 2 << 6 << "Eve" << 1 << QStringList{"Active Gage"} << false << "" << 12 << false;
    QTest::newRow("inactive, closed") << 2 << 2 << "Eve" << 1 << QStringList{"Active Gage"} << false << "" << 12
                                      << false;
    QTest::newRow("inactive, Activate and Save") << 2 << 12 << "Eve" << 1 << QStringList{"Active Gage"} << true << ""
                                                 << 12 << false;
    QTest::newRow("text longer than its field") << 1 << 6 << "Bartholomew" << 0
                                                << QStringList{"Error: String to big for field"} << true
                                                << "Bartholomew" << -1 << true;
    QTest::newRow("nothing entered") << 1 << 6 << "" << 0 << QStringList{"No data entered"} << true << "" << -1
                                     << false;
    QTest::newRow("frequency 0") << 3 << 6 << "Eve" << 1 << QStringList() << true << "" << 0 << false;
}

void CalibrationPageTest::saveVariants()
{
    QFETCH(int, gage);
    QFETCH(int, activeAnswer);
    QFETCH(QString, technician);
    QFETCH(int, stored);
    QFETCH(QStringList, questions);
    QFETCH(bool, activeAfter);
    QFETCH(QString, editorAfter);
    QFETCH(int, dueInMonths);
    QFETCH(bool, editedAfter);
    activeAnswer_ = activeAnswer;
    startOn(gage);
    const int before = sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader")).toInt();
    const QVariant dueBefore = sql(QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = ?"), {gage});
    if (!technician.isEmpty()) {
        // The editor takes at most the field's length; a longer text set from elsewhere (a paste, the memo) is refused.
        const int row = page()->CalibrationInspectorBar->rowOfField(QStringLiteral("Technician"));
        qobject_cast<QLineEdit *>(page()->CalibrationInspectorBar->editor(row))->setMaxLength(32767);
        type(QStringLiteral("Technician"), technician);
    }
    clickSave();
    QCOMPARE(titles(), questions);
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader")).toInt() - before, stored);
    QCOMPARE(Field::toBoolean(sql(QStringLiteral("SELECT active FROM gagemaster WHERE gage_id = ?"), {gage})),
             activeAfter);
    QCOMPARE(page()->CalibrationInspectorBar->text(page()->CalibrationInspectorBar->rowOfField(QStringLiteral("Technician"))),
             editorAfter);
    const QVariant dueAfter = sql(QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = ?"), {gage});
    if (dueInMonths < 0)
        QCOMPARE(dueAfter, dueBefore);
    else
        QCOMPARE(Field::toDateTime(dueAfter).date(), QDate::currentDate().addMonths(dueInMonths));
    QCOMPARE(calibration_edited, editedAfter);
}

// After a save the new calibration is the history's current and selected row (what the script after the save and
// a printed calibration report take), also when it is not the newest by date or shares its day with another.
void CalibrationPageTest::savedCalibrationStaysSelected_data()
{
    QTest::addColumn<QString>("date");
    QTest::newRow("newest") << "2030-06-01";
    QTest::newRow("older than the one stored") << "2020-01-15";
    QTest::newRow("same day as the one stored") << "2024-05-02";
}

void CalibrationPageTest::savedCalibrationStaysSelected()
{
    QFETCH(QString, date);
    startOn(1);
    type(QStringLiteral("calibrationdate"), date);
    type(QStringLiteral("Technician"), QStringLiteral("Kim"));
    clickSave();
    QCOMPARE(titles(), QStringList());
    const QVariant id = sql(QStringLiteral("SELECT calibration_id FROM calibrationheader WHERE Technician = 'Kim'"));
    QVERIFY(id.isValid());
    Dataset &history = DataModule1->CalibrationHeaderQuery;
    QCOMPARE(history.recordCount(), 2);
    QCOMPARE(history.fieldByName(QStringLiteral("calibration_id")).asInteger(), id.toLongLong());
    const QList<int> selected = MainForm->cxCalibrationHistoryGridDBTableView1->selectedSourceRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first(), history.recNo());
}

void CalibrationPageTest::scripts_data()
{
    QTest::addColumn<int>("gage");
    QTest::addColumn<QString>("memo");           // calscriptmemo of the gage
    QTest::addColumn<QString>("script");         // calscript of the gage
    QTest::addColumn<bool>("recompileBefore");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("recompileAfter");

    QTest::newRow("default, loaded") << 1 << "" << "" << false << QStringList{"run"} << false;
    QTest::newRow("default after another script") << 1 << "" << "" << true
                                                  << QStringList{"compile print 0", "run"} << false;
    QTest::newRow("gage memo script") << 1 << "print 2" << "print 3" << false
                                      << QStringList{"compile print 2", "run"} << true;
    QTest::newRow("gage calscript") << 1 << "" << "print 3" << false << QStringList{"compile print 3", "run"} << true;
    QTest::newRow("gage script does not compile") << 1 << "syntax error" << "" << false
                                                  << QStringList{"compile syntax error"} << true;
}

void CalibrationPageTest::scripts()
{
    QFETCH(int, gage);
    QFETCH(QString, memo);
    QFETCH(QString, script);
    QFETCH(bool, recompileBefore);
    QFETCH(QStringList, calls);
    QFETCH(bool, recompileAfter);
    startOn(gage);
    DataModule1->ADOConnection1.exec(QStringLiteral("UPDATE gagemaster SET calscriptmemo = ?, calscript = ? WHERE gage_id = ?"),
                                     {memo.isEmpty() ? QVariant() : memo, script.isEmpty() ? QVariant() : script, gage});
    DataModule1->MasterTable.refresh();
    recompile_default_script = recompileBefore;
    scriptCalls_.clear();
    type(QStringLiteral("Technician"), QStringLiteral("Kim"));
    clickSave();
    QCOMPARE(scriptCalls_, calls);
    QCOMPARE(recompile_default_script, recompileAfter);
    // The calibration is stored whatever the script does.
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE Technician = 'Kim'")).toInt(), 1);
}

// The default script compiled again after another script is the text of the settings page's memo as it stands now,
// also when it was changed and not saved.
void CalibrationPageTest::defaultScriptAsTheMemoHoldsIt()
{
    startOn(1);
    MainForm->Frame11->ScriptMemo->setPlainText(QStringLiteral("print 9"));
    recompile_default_script = true;
    scriptCalls_.clear();
    type(QStringLiteral("Technician"), QStringLiteral("Kim"));
    clickSave();
    QCOMPARE(scriptCalls_, QStringList({"compile print 9", "run"}));
    QVERIFY(!recompile_default_script);
}

// With Ctrl the row's values and results show; without, the editor and the results are emptied.
void CalibrationPageTest::historyClick()
{
    startOn(1);
    auto *history = MainForm->cxCalibrationHistoryGridDBTableView1;
    page()->history_cell_clicked(0, 0, Qt::LeftButton, Qt::ControlModifier);
    InspectorBar *bar = page()->CalibrationInspectorBar;
    QCOMPARE(bar->text(bar->rowOfField(QStringLiteral("Technician"))), QStringLiteral("Ann"));
    QCOMPARE(page()->CalibrationTestPointGrid->item(0, 1)->text(), QStringLiteral("25.001"));   // Span, by key
    QCOMPARE(page()->CalibrationTestPointGrid->item(1, 1)->text(), QString());                  // Zero had none
    page()->history_cell_clicked(0, 0, Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(bar->text(bar->rowOfField(QStringLiteral("Technician"))), QString());
    QCOMPARE(page()->CalibrationTestPointGrid->item(0, 1)->text(), QString());
    Q_UNUSED(history);
}

// A past calibration shown with Ctrl can be saved again as it shows, also when its stored date carries a time of day
// (the editor shows the date and time). The date shown is not the user's entry: the new calibration is today's.
void CalibrationPageTest::historyValuesSaveAgain()
{
    startOn(1);
    sql(QStringLiteral("UPDATE calibrationheader SET calibrationdate = '2024-05-02 10:30:00' WHERE calibration_id = 1"));
    page()->load_calibration_headers();
    page()->history_cell_clicked(0, 0, Qt::LeftButton, Qt::ControlModifier);
    InspectorBar *bar = page()->CalibrationInspectorBar;
    QVERIFY(!bar->text(bar->rowOfField(QStringLiteral("calibrationdate"))).isEmpty());
    clickSave();
    QCOMPARE(titles(), QStringList());
    const QVariant id = sql(QStringLiteral("SELECT MAX(calibration_id) FROM calibrationheader"));
    QCOMPARE(id.toInt(), 2);
    QCOMPARE(sql(QStringLiteral("SELECT Technician FROM calibrationheader WHERE calibration_id = 2")).toString(),
             QStringLiteral("Ann"));
    QCOMPARE(Field::toDateTime(sql(QStringLiteral("SELECT calibrationdate FROM calibrationheader WHERE calibration_id = 2")))
                 .date(),
             QDate::currentDate());
    QCOMPARE(Field::toDateTime(sql(QStringLiteral("SELECT duedate FROM gagemaster WHERE gage_id = 1"))).date(),
             QDate::currentDate().addMonths(12));
}

void CalibrationPageTest::deleteHistoryRow()
{
    startOn(1);
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = 1")).toInt(), 1);
    page()->DeleteRowCalibrationHistoryPopup->trigger();
    QCOMPARE(titles(), QStringList{"Do You Want to Delete This Record?"});
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader")).toInt(), 0);
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM testpointresults")).toInt(), 0);
    QCOMPARE(DataModule1->CalibrationHeaderQuery.recordCount(), 0);
}

// Forward steps the Find Gage list; with unsaved changes the first click saves (Yes) and stays on the gage.
void CalibrationPageTest::backAndForward()
{
    startOn(1);
    QCOMPARE(page()->Label2->text(), QStringLiteral("CAL-1"));
    QTest::mouseClick(MainForm->findChild<QToolButton *>(QStringLiteral("CalibrationForwardButton")), Qt::LeftButton);
    QCOMPARE(page()->Label2->text(), QStringLiteral("CAL-2"));
    QCOMPARE(DataModule1->CalibrationHeaderQuery.recordCount(), 0);
    QTest::mouseClick(MainForm->findChild<QToolButton *>(QStringLiteral("CalibrationBackButton")), Qt::LeftButton);
    QCOMPARE(page()->Label2->text(), QStringLiteral("CAL-1"));

    type(QStringLiteral("Technician"), QStringLiteral("Lee"));
    QTest::mouseClick(MainForm->findChild<QToolButton *>(QStringLiteral("CalibrationForwardButton")), Qt::LeftButton);
    QCOMPARE(titles(), QStringList{"Calibration changes have not been saved"});
    QCOMPARE(page()->Label2->text(), QStringLiteral("CAL-1"));
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE Technician = 'Lee'")).toInt(), 1);
    QTest::mouseClick(MainForm->findChild<QToolButton *>(QStringLiteral("CalibrationForwardButton")), Qt::LeftButton);
    QCOMPARE(page()->Label2->text(), QStringLiteral("CAL-2"));
}

// A save that Back refuses keeps what was typed as not saved: the next click asks again instead of moving on and
// dropping it.
void CalibrationPageTest::backAfterRefusedSave()
{
    startOn(1);
    const int row = page()->CalibrationInspectorBar->rowOfField(QStringLiteral("Technician"));
    qobject_cast<QLineEdit *>(page()->CalibrationInspectorBar->editor(row))->setMaxLength(32767);
    type(QStringLiteral("Technician"), QStringLiteral("Bartholomew"));
    QToolButton *forward = MainForm->findChild<QToolButton *>(QStringLiteral("CalibrationForwardButton"));
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(titles(), (QStringList{"Calibration changes have not been saved", "Error: String to big for field"}));
    QVERIFY(calibration_edited);
    questions_.clear();
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(titles(), (QStringList{"Calibration changes have not been saved", "Error: String to big for field"}));
    QCOMPARE(page()->Label2->text(), QStringLiteral("CAL-1"));
    QCOMPARE(page()->CalibrationInspectorBar->text(row), QStringLiteral("Bartholomew"));
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader")).toInt(), 1);
}

// Without "Calibrate" the editor and the results are read-only, and the save refuses when called anyway.
void CalibrationPageTest::withoutCalibratePermission()
{
    loginUser_ = QStringLiteral("viewer");
    startOn(1);
    QVERIFY(page()->CalibrationInspectorBar->isReadOnly());
    QVERIFY(!MainForm->findChild<QToolButton *>(QStringLiteral("SaveNewCalibrationButton"))->isEnabled());
    QVERIFY(!(page()->CalibrationTestPointGrid->item(0, 1)->flags() & Qt::ItemIsEditable));
    page()->CalibrationInspectorBar->setText(1, QStringLiteral("Sly"));
    QCOMPARE(page()->save_new_calibration(), TCalibrationPage::SaveResult::NotAllowed);
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader")).toInt(), 1);
}

// The gage's own list of test points: one visible column; Delete Row removes the point with its results, Add Row a
// new point of the current gage.
void CalibrationPageTest::testPointGrid()
{
    startOn(1);
    auto *commands = MainForm->findChild<TTestPointGrid *>(QStringLiteral("TestPointGridCommands"));
    QVERIFY(commands);
    GridView *grid = commands->TestPointGrid;
    QCOMPARE(grid->visibleRowCount(), 2);
    const int name = grid->columnOfField(QStringLiteral("test_point"));
    QCOMPARE(grid->columnCaption(name), QStringLiteral("Test Point"));
    for (int column = 0; column < grid->columnCount(); ++column)
        QCOMPARE(grid->isColumnVisible(column), column == name);

    Dataset &points = DataModule1->TestPointsTable;
    QVERIFY(points.locate(QStringLiteral("test_point"), {QStringLiteral("Span")}));
    commands->TestPointDeleteRowPopup->trigger();
    QCOMPARE(titles(), QStringList{"Do You Want to Delete This Test Point?"});
    QCOMPARE(questions_.at(0).defaultResult, 7);   // No: Enter never deletes
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM testpoints WHERE test_point = 'Span'")).toInt(), 0);
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM testpointresults")).toInt(), 0);
    QCOMPARE(points.recordCount(), 1);

    commands->TestPointAddRowPopup->trigger();
    QCOMPARE(titles(), QStringList{"Do You Want to Delete This Test Point?"});
    QCOMPARE(points.recordCount(), 2);
    // The grid's binding may already have posted the new row (its focus follows the rows); the name is typed next.
    if (!points.isEditing())
        points.edit();
    QVERIFY(points.fieldByName(QStringLiteral("test_point")).asString().isEmpty());
    points.fieldByName(QStringLiteral("test_point")).setAsString(QStringLiteral("Mid"));
    points.post();
    QCOMPARE(sql(QStringLiteral("SELECT gage_id FROM testpoints WHERE test_point = 'Mid'")).toInt(), 1);
}

// A memo item is edited in the memo dialog; a hyperlink item takes a chosen file on a double click. Both are the
// user's input, unsaved until the calibration is.
void CalibrationPageTest::memoAndFileItems()
{
    startOn(1);
    InspectorBar *bar = page()->CalibrationInspectorBar;
    const int remarks = bar->rowOfField(QStringLiteral("Remarks"));
    bar->setText(remarks, QStringLiteral("worn anvil"));
    QTest::mouseClick(bar->editor(remarks)->findChild<QToolButton *>(), Qt::LeftButton);
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(questions_.at(0).title, QStringLiteral("Memo Notes"));   // the heading, where the field has one
    QCOMPARE(bar->text(remarks), QStringLiteral("worn anvil\nchecked"));

    QList<bool> asked;
    page()->choose_file = [&asked](bool picture) {
        asked << picture;
        return QStringLiteral("/srv/certs/c-1.pdf");
    };
    const int link = bar->rowOfField(QStringLiteral("CertHyperlink"));
    QTest::mouseDClick(bar->editor(link), Qt::LeftButton);
    QCOMPARE(asked, QList<bool>{false});
    QCOMPARE(bar->text(link), QStringLiteral("/srv/certs/c-1.pdf"));
    QTest::mouseDClick(bar->editor(bar->rowOfField(QStringLiteral("Technician"))), Qt::LeftButton);
    QCOMPARE(asked.size(), 1);   // other items choose no file
    QVERIFY(calibration_edited);
    clickSave();
    QCOMPARE(sql(QStringLiteral("SELECT CertHyperlink FROM calibrationheader WHERE Remarks = ?"),
                 {QStringLiteral("worn anvil\nchecked")}).toString(),
             QStringLiteral("/srv/certs/c-1.pdf"));
}

void CalibrationPageTest::recalibrateFromOverdue()
{
    startOn(3);
    MainForm->AdvToolBarPager1->setCurrentIndex(mpOverdue);
    QVERIFY(DataModule1->OverDueTable.locate(QStringLiteral("gage_id"), {1}));
    QTest::mouseClick(MainForm->findChild<QToolButton *>(QStringLiteral("RecalibrateButton")), Qt::LeftButton);
    QCOMPARE(current_page, int(mpCalibration));
    QCOMPARE(page()->Label2->text(), QStringLiteral("CAL-1"));
    QCOMPARE(DataModule1->CalibrationHeaderQuery.recordCount(), 1);
    QCOMPARE(previous_page, int(mpOverdue));   // Back and Forward step the Overdue list
}

// The real script host in place of the recorder: the start compiles calscript.bas, a save runs the scripts.
void CalibrationPageTest::useScriptHost()
{
    ScriptAfterCalibration::compile_script = {};
    ScriptAfterCalibration::run_script = {};
    ScriptAfterCalibration::default_script.clear();
    startup_hooks::compile_default_script = {};
}

// A gage's own script reaches the gage's record through the host and changes a field; the calibration is stored.
void CalibrationPageTest::hostRunsTheGageScript()
{
    useScriptHost();
    startOn(1);
    DataModule1->ADOConnection1.exec(QStringLiteral("UPDATE gagemaster SET calscriptmemo = ? WHERE gage_id = 1"),
                                     {QStringLiteral("n = getnumfield(\"UsesSinceCalibration\")\n"
                                                     "setfield(\"GageLocation\", \"Checked by \" + getfield$(\"gagesn\"))\n"
                                                     "PRINT n")});
    DataModule1->MasterTable.refresh();
    type(QStringLiteral("Technician"), QStringLiteral("Kim"));
    clickSave();
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE Technician = 'Kim'")).toInt(), 1);
    QCOMPARE(sql(QStringLiteral("SELECT GageLocation FROM gagemaster WHERE gage_id = 1")).toString(),
             QStringLiteral("Checked by CAL-1"));
    QVERIFY(CalibrationScript::PrintBuffer);
    QCOMPARE(CalibrationScript::PrintBuffer->size(), 1);   // the script ran after the save reset the use count
    QCOMPARE(CalibrationScript::PrintBuffer->first().trimmed(), QStringLiteral("0"));
    QVERIFY(recompile_default_script);
    QVERIFY(titles().isEmpty());
    CalibrationScript::free_script_engine();
}

// calscript.bas with an error on line 2: the start says so and goes on; each save reports the engine's message
// (the script marked to be compiled again), runs nothing, and the calibration is stored.
void CalibrationPageTest::hostDefaultScriptDoesNotCompile()
{
    useScriptHost();
    QFile file(folder() + QStringLiteral("calscript.bas"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x = 1\r\nPRINT (\r\n");
    file.close();
    QList<seam::Question> atStart;
    seam::setAnswerer([&](const seam::Question &question, QString *) {
        atStart << question;
        questions_ << question;
        return 1;
    });
    startOn(1);
    QCOMPARE(testseam::titles(atStart).filter(QStringLiteral("Error in default calibration script")).size(), 1);
    const auto error = std::find_if(atStart.cbegin(), atStart.cend(), [](const seam::Question &q) {
        return q.title == QLatin1String("Error in default calibration script");
    });
    QCOMPARE(error->body, QStringLiteral("Line 2"));
    QVERIFY(recompile_default_script);
    for (const QString &technician : {QStringLiteral("Kim"), QStringLiteral("Lee")}) {
        questions_.clear();
        type(QStringLiteral("Technician"), technician);
        clickSave();
        QCOMPARE(questions_.size(), 1);
        QCOMPARE(questions_.at(0).body, QStringLiteral("ERROR Line 2: Value expected"));
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE Technician = ?"), {technician}).toInt(), 1);
        QVERIFY(recompile_default_script);
        QVERIFY(CalibrationScript::PrintBuffer->isEmpty());
    }
    CalibrationScript::free_script_engine();
}

// The buttons that take the focus from an open editor are never seen, yet still take it.
void CalibrationPageTest::hiddenFocusButton()
{
    startOn(1);
    InspectorBar *bar = page()->CalibrationInspectorBar;
    QLineEdit *edit = qobject_cast<QLineEdit *>(bar->editor(bar->rowOfField(QStringLiteral("Technician"))));
    QVERIFY(edit);
    QApplication::setActiveWindow(MainForm);
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    QPushButton *focus = page()->FocusCalibrationButton;
    QVERIFY(focus->geometry().isEmpty());
    page()->clear_calibration_inspector();
    QCOMPARE(QApplication::focusWidget(), focus);
    MainForm->AdvToolBarPager1->setCurrentIndex(mpEditGage);
    auto *editGageFocus = MainForm->findChild<QPushButton *>(QStringLiteral("FocusButton"));
    QVERIFY(editGageFocus);
    QVERIFY(editGageFocus->geometry().isEmpty());
    editGageFocus->setFocus();
    QCOMPARE(QApplication::focusWidget(), editGageFocus);
}

void CalibrationPageTest::rightClickNamesNoField()
{
    startOn(1);
    current_field_name = QStringLiteral("Technician");
    InspectorBar *bar = page()->CalibrationInspectorBar;
    QTest::mouseClick(bar->captionLabel(bar->rowOfField(QStringLiteral("CertHyperlink"))), Qt::RightButton);
    QCOMPARE(current_field_name, QString());
    QVERIFY(!QApplication::activePopupWidget());
}

// The key column of the results is one pixel wide and cannot be widened; name and result share the width.
void CalibrationPageTest::testPointKeyColumnOutOfSight()
{
    startOn(1);
    QTableWidget *grid = page()->CalibrationTestPointGrid;
    QCOMPARE(grid->columnWidth(2), 1);
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
    QVERIFY(grid->columnWidth(0) > 101);
    QCOMPARE(grid->columnWidth(0), grid->columnWidth(1));
    QVERIFY(grid->columnWidth(0) + grid->columnWidth(1) + 1 <= grid->viewport()->width());
    QCOMPARE(grid->item(0, 2)->text().toInt() > 0, true);   // the key is still there for the save
}

QTEST_MAIN(CalibrationPageTest)
