// How the Calibration page looks and reads: field kinds of its editor, captions for people, the "Unknown datatype"
// message, and pictures of the page in every theme and language at the default size and at 1280 by 1024.
#include "tests/app/calibration/CalibrationPageTest.h"

// A field of a type the program does not know is named by its grid column and field.
void CalibrationPageTest::unknownDatatypeNamesTheColumn()
{
    fixture::Database db;
    QString error;
    QVERIFY(db.open(folder() + QStringLiteral("gages.mdb"), &error));
    QVERIFY2(db.run("ALTER TABLE calibrationheader ADD Shape GEOMETRY;", &error), qPrintable(error));
    started_ = true;
    QVERIFY(!start_application({QStringLiteral("tarnwick")}).quit);
    const auto unknown = std::find_if(questions_.cbegin(), questions_.cend(), [](const seam::Question &q) {
        return q.title == QLatin1String("Unknown datatype");
    });
    QVERIFY(unknown != questions_.cend());
    QCOMPARE(unknown->body, QStringLiteral("cxCalibrationHistoryGridDBTableView1Shape:Shape"));
}

// A time field and a plain date field are typed as text (the date editor is for date-time fields) and stored as the
// time and the date they hold.
void CalibrationPageTest::timeAndPlainDateFields()
{
    {
        fixture::Database db;
        QString error;
        QVERIFY(db.open(folder() + QStringLiteral("gages.mdb"), &error));
        QVERIFY2(db.run("ALTER TABLE calibrationheader ADD StartTime TIME;"
                        "ALTER TABLE calibrationheader ADD CheckedOn DATE;"
                        "INSERT INTO calibrationcolumns (\"order\", fieldname, heading) VALUES (8, 'StartTime', 'Start'),"
                        " (9, 'CheckedOn', 'Checked On');", &error), qPrintable(error));
    }
    startOn(1);
    InspectorBar *bar = page()->CalibrationInspectorBar;
    QCOMPARE(bar->rows().at(bar->rowOfField(QStringLiteral("calibrationdate"))).kind, EditorRow::Date);
    QCOMPARE(bar->rows().at(bar->rowOfField(QStringLiteral("StartTime"))).kind, EditorRow::Text);
    QCOMPARE(bar->rows().at(bar->rowOfField(QStringLiteral("CheckedOn"))).kind, EditorRow::Text);
    type(QStringLiteral("StartTime"), QStringLiteral("10:30"));
    type(QStringLiteral("CheckedOn"), QStringLiteral("2024-11-13"));
    clickSave();
    QCOMPARE(titles(), QStringList());
    const QVariant id = sql(QStringLiteral("SELECT MAX(calibration_id) FROM calibrationheader"));
    QCOMPARE(sql(QStringLiteral("SELECT StartTime FROM calibrationheader WHERE calibration_id = ?"), {id}).toString(),
             QStringLiteral("10:30:00"));
    QCOMPARE(Field::toDateTime(sql(QStringLiteral("SELECT CheckedOn FROM calibrationheader WHERE calibration_id = ?"),
                                   {id})).date(),
             QDate(2024, 11, 13));
}

// The ready-made database captions every field its grids show for people: each column of the gage and calibration
// tables has a settings row whose heading is not the field name as the table spells it, nor holds an underscore.
void CalibrationPageTest::readyMadeCaptions_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("settings");
    QTest::newRow("gages") << "gagemaster" << "gagecolumns";
    QTest::newRow("calibrations") << "calibrationheader" << "calibrationcolumns";
}

void CalibrationPageTest::readyMadeCaptions()
{
    QFETCH(QString, table);
    QFETCH(QString, settings);
    const QString path = dir_->path() + QStringLiteral("/ready-made.mdb");
    {
        fixture::Database db;
        QString error;
        QVERIFY2(db.create(path, &error), qPrintable(error));
    }
    Connection c;
    QString error;
    QVERIFY2(c.openSqliteFile(path, &error), qPrintable(error));
    const QSqlRecord columns = c.columns(table);
    QVERIFY(columns.count() > 3);
    for (int i = 0; i < columns.count(); ++i) {
        const QString heading = c.scalar(QStringLiteral("SELECT heading FROM %1 WHERE fieldname = ?").arg(settings),
                                         {columns.fieldName(i)}).toString();
        QVERIFY2(!heading.isEmpty(), qPrintable(columns.fieldName(i)));
        QVERIFY2(heading != columns.fieldName(i) && !heading.contains(QLatin1Char('_')), qPrintable(heading));
    }
}

void CalibrationPageTest::screenshot()
{
    startOn(1);
    page()->history_cell_clicked(0, 0, Qt::LeftButton, Qt::ControlModifier);
    QWidget *calibration = MainForm->Notebook1->currentWidget();
    QVERIFY(calibration->isVisible());
    QCoreApplication::processEvents();
    const QString file = QStringLiteral(TARNWICK_BINARY_DIR "/calibration-page.png");
    QVERIFY(MainForm->grab().save(file));
    // What the picture must show, checked as widgets and texts.
    QCOMPARE(page()->Label2->text(), QStringLiteral("CAL-1"));
    QVERIFY(page()->Label2->isVisible());
    QCOMPARE(page()->GageDescriptionLabel->text(), QStringLiteral("Outside micrometer"));
    QCOMPARE(page()->GageLocationLabel->text(), QStringLiteral("Bench 3"));
    QCOMPARE(page()->GageFrequencyLabel->text(), QStringLiteral("12"));
    QCOMPARE(page()->MonthLabel->text(), QStringLiteral("--"));   // overdue: no year colour
    QVERIFY(page()->MonthLabel->font().bold());
    QVERIFY(page()->LabelShape->isVisible());
    QVERIFY(page()->CalibrationInspectorBar->isVisible());
    QCOMPARE(page()->CalibrationInspectorBar->captionLabel(1)->text(), QStringLiteral("Technician"));
    QVERIFY(page()->CalibrationInspectorBar->editor(4)->isVisible());
    QVERIFY(page()->CalibrationTestPointGrid->isVisible());
    QCOMPARE(page()->CalibrationTestPointGrid->item(0, 0)->text(), QStringLiteral("Span"));
    GridView *history = MainForm->cxCalibrationHistoryGridDBTableView1;
    QVERIFY(history->isVisible());
    QCOMPARE(history->visibleRowCount(), 1);
    QCOMPARE(history->cellText(0, history->columnOfField(QStringLiteral("Technician"))), QStringLiteral("Ann"));
    for (const char *box : {"GageDataGroupbox", "CalibrationInfoGroupbox", "TestPointResultGroupbox",
                            "CalibrationHistoryGroupbox"})
        QVERIFY2(MainForm->findChild<QGroupBox *>(QLatin1String(box))->isVisible(), box);
    QCOMPARE(MainForm->CalNav->text(), QStringLiteral("Gages"));
}

// The Calibration and Edit Gage pages at the default size and at 1280 by 1024, in the themes and in German: the
// pictures are saved to be looked at; the editor shows every item when the window is large.
void CalibrationPageTest::screenshotsInThemesAndLanguages_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QSize>("size");
    QTest::newRow("blue-en-676") << 0 << false << QSize(676, 626);
    QTest::newRow("black-de-676") << 2 << true << QSize(676, 626);
    QTest::newRow("silver-en-1280") << 1 << false << QSize(1280, 1024);
    QTest::newRow("blue-de-1280") << 0 << true << QSize(1280, 1024);
}

void CalibrationPageTest::screenshotsInThemesAndLanguages()
{
    QFETCH(int, theme);
    QFETCH(bool, german);
    QFETCH(QSize, size);
    QFile ini(folder() + QStringLiteral("Tarnwick.ini"));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write(QStringLiteral("Style=%1\r\n").arg(theme).toLatin1());
    if (german)
        ini.write("LanguageFile=German.lang\r\n");
    ini.close();
    if (german)
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/German.lang"), folder() + QStringLiteral("German.lang")));
    startOn(1);
    MainForm->resize(size);
    QCoreApplication::processEvents();
    page()->history_cell_clicked(0, 0, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(MainForm->grab().save(QStringLiteral(TARNWICK_BINARY_DIR "/calibration-%1.png").arg(name)));
    if (size.height() >= 1000) {
        InspectorBar *bar = page()->CalibrationInspectorBar;
        QVERIFY(!bar->verticalScrollBar()->isVisible());   // every item shows
    }
    MainForm->AdvToolBarPager1->setCurrentIndex(mpEditGage);
    QCoreApplication::processEvents();
    QVERIFY(MainForm->grab().save(QStringLiteral(TARNWICK_BINARY_DIR "/editgage-%1.png").arg(name)));
}

