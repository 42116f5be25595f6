// How the Calibration page looks and reads: field kinds of its editor, captions for people, the "Unknown datatype"
// message, pictures of the page in every theme and language at the default size and at 1280 by 1024, and every place
// where one types (on this page, Edit Gage and Find Gage) looking as it acts for a user who may not change it.
#include "tests/app/calibration/CalibrationPageTest.h"
#include "tests/support/TestOutput.h"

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
    const QString file = testoutput::path(QStringLiteral("calibration-page.png"));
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
    QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("calibration-%1.png").arg(name))));
    if (size.height() >= 1000) {
        InspectorBar *bar = page()->CalibrationInspectorBar;
        QVERIFY(!bar->verticalScrollBar()->isVisible());   // every item shows
    }
    MainForm->AdvToolBarPager1->setCurrentIndex(mpEditGage);
    QCoreApplication::processEvents();
    QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("editgage-%1.png").arg(name))));
}


namespace {

// The editor open in a grid's cells, if any.
QWidget *open_cell_editor(QAbstractItemView *view)
{
    for (QWidget *child : view->viewport()->findChildren<QWidget *>())
        if (child->isVisible() && (qobject_cast<QLineEdit *>(child) || qobject_cast<QComboBox *>(child)))
            return child;
    return nullptr;
}

// The line edit of an editor row.
QLineEdit *row_edit(InspectorBar *bar, const QString &field)
{
    const int row = bar->rowOfField(field);
    QWidget *editor = row >= 0 ? bar->editor(row) : nullptr;
    if (!editor)
        return nullptr;
    return qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
}

}  // namespace

// Every place where a user types looks as it acts, for a user who may change it and for one who may not (as
// logged in at start, and after logging in again as the other): where typing is refused no editor opens and the
// place stands on the window's colour, as a locked editor row; where the user may type an editor opens on the
// editing colour. Drawn, not only set.
void CalibrationPageTest::placesLookAsTheyAct_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("first");   // logged in at start
    QTest::addColumn<QString>("user");    // logged in when the place is tried
    for (const char *place : {"Find Gage grid", "test points", "Edit Gage rows", "calibration history",
                              "calibration results", "calibration editor"}) {
        QTest::addRow("%s, may", place) << place << "tester" << "tester";
        QTest::addRow("%s, may not", place) << place << "viewer" << "viewer";
        QTest::addRow("%s, may not after one who may", place) << place << "tester" << "viewer";
        QTest::addRow("%s, may after one who may not", place) << place << "viewer" << "tester";
    }
}

void CalibrationPageTest::placesLookAsTheyAct()
{
    QFETCH(QString, place);
    QFETCH(QString, first);
    QFETCH(QString, user);
    loginUser_ = first;
    startOn(1);
    if (user != first) {
        uilSecurityManager1->logout();
        QCOMPARE(uilSecurityManager1->login(user, QString()), SecurityManager::LoginResult::Success);
    }
    const bool may = user == QLatin1String("tester");
    const int pageOf = place.startsWith(QLatin1String("calibration")) ? mpCalibration
        : place == QLatin1String("Find Gage grid") ? mpFindGage : mpEditGage;
    // The place's page is entered afresh, from the gage list.
    MainForm->AdvToolBarPager1->setCurrentIndex(pageOf == mpFindGage ? mpOverdue : mpFindGage);
    MainForm->AdvToolBarPager1->setCurrentIndex(pageOf);
    QCOMPARE(current_page, pageOf);
    QCoreApplication::processEvents();
    QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("places-%1.png")
                                      .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                                               .remove(QLatin1Char(','))))));

    if (place.endsWith(QLatin1String("rows")) || place.endsWith(QLatin1String("editor"))) {
        InspectorBar *bar = place.endsWith(QLatin1String("rows")) ? static_cast<InspectorBar *>(EditGagePage->cxDBVerticalGrid1)
                                                                  : page()->CalibrationInspectorBar;
        QLineEdit *edit = row_edit(bar, bar == page()->CalibrationInspectorBar ? QStringLiteral("Technician")
                                                                                 : QStringLiteral("GageType"));
        QVERIFY(edit);
        QCOMPARE(edit->isReadOnly() || !edit->isEnabled(), !may);
        const QImage drawn = edit->grab().toImage();
        const QColor inside = drawn.pixelColor(drawn.width() - 6, drawn.height() / 2);
        const QColor expected = bar->palette().color(may ? QPalette::Base : QPalette::Window);
        QVERIFY2(inside == expected, qPrintable(QStringLiteral("%1, not %2").arg(inside.name(), expected.name())));
        return;
    }

    // A grid: where the user may, its own "Edit Grid" switches editing on first (the grid starts without it).
    QAbstractItemView *view = nullptr;
    QModelIndex cell;
    if (place == QLatin1String("calibration results")) {
        QTableWidget *table = page()->CalibrationTestPointGrid;
        QVERIFY(table->rowCount() > 0);
        view = table;
        cell = table->model()->index(0, 1);
    } else {
        GridView *grid = place == QLatin1String("test points")
            ? MainForm->findChild<TTestPointGrid *>(QStringLiteral("TestPointGridCommands"))->TestPointGrid
            : place == QLatin1String("Find Gage grid") ? MainForm->cxFindGageGridDBTableView1
                                                       : MainForm->cxCalibrationHistoryGridDBTableView1;
        if (may && place == QLatin1String("calibration history")) {
            page()->CalibrationHistoryEditGridPopup->setChecked(true);
            page()->CalibrationHistoryEditGridPopupClick();
        } else if (may && !grid->isEditingEnabled()) {
            MainForm->findChild<QToolButton *>(QStringLiteral("EditGridButton"))->click();
        }
        QVERIFY(grid->visibleRowCount() > 0);
        const char *field = place == QLatin1String("test points") ? "test_point"
            : place == QLatin1String("Find Gage grid") ? "gagesn" : "Technician";
        const int column = grid->columnOfField(QLatin1String(field));
        QVERIFY2(column >= 0, field);
        grid->setFocusedSourceRow(0);
        view = grid->treeView();
        cell = view->model()->index(view->currentIndex().row(), column);
    }
    QVERIFY(cell.isValid());
    view->setFocus();
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_X);
    QWidget *editor = open_cell_editor(view);
    QCOMPARE(editor != nullptr, may);
    if (editor)
        QTest::keyClick(editor, Qt::Key_Escape);   // nothing of it is kept

    // The cells' background, where no row lies: the window's colour or the editing colour.
    QWidget *viewport = view->viewport();
    const QPoint below(viewport->width() - 3, viewport->height() - 3);
    QVERIFY(!view->indexAt(below).isValid());
    const QImage drawn = viewport->grab().toImage();
    const QColor inside = drawn.pixelColor(below);
    const QColor expected = view->palette().color(may ? QPalette::Base : QPalette::Window);
    QVERIFY(view->palette().color(QPalette::Base) != view->palette().color(QPalette::Window));
    QVERIFY2(inside == expected, qPrintable(QStringLiteral("%1, not %2").arg(inside.name(), expected.name())));
}

// The history's columns are captioned for people, never by their field names: the calibration's own fields (its key,
// its gage, its date, its use count) too when the settings have no row for them, in English and in German; a
// settings row of the user's names the column as it says.
void CalibrationPageTest::historyCaptionsForPeople_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("settingsRow");   // SQL run on the database before the start
    QTest::addColumn<QString>("gageCaption");
    QTest::newRow("English") << false << QString() << "Gage No.";
    QTest::newRow("German") << true << QString() << "Gage No.";
    QTest::newRow("own heading") << false
                                 << "INSERT INTO calibrationcolumns (\"order\", fieldname, heading) VALUES (8, 'gage_id', 'Instrument')"
                                 << "Instrument";
}

void CalibrationPageTest::historyCaptionsForPeople()
{
    QFETCH(bool, german);
    QFETCH(QString, settingsRow);
    QFETCH(QString, gageCaption);
    if (!settingsRow.isEmpty()) {
        fixture::Database db;
        QString error;
        QVERIFY(db.open(folder() + QStringLiteral("gages.mdb"), &error));
        QVERIFY2(db.run(settingsRow.toUtf8(), &error), qPrintable(error));
    }
    if (german) {
        QFile ini(folder() + QStringLiteral("Tarnwick.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("LanguageFile=German.lang\r\n");
        ini.close();
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/German.lang"), folder() + QStringLiteral("German.lang")));
    }
    startOn(1);
    QCoreApplication::processEvents();
    QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("calibration-history-captions-%1.png")
                                      .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))))));
    GridView *history = MainForm->cxCalibrationHistoryGridDBTableView1;
    const QList<QPair<QString, QString>> expected{{QStringLiteral("calibration_id"), QStringLiteral("Calibration No.")},
                                                  {QStringLiteral("gage_id"), gageCaption},
                                                  {QStringLiteral("NumUses"), QStringLiteral("Uses")},
                                                  {QStringLiteral("calibrationdate"), QStringLiteral("Calibration Date")},
                                                  {QStringLiteral("Remarks"), QStringLiteral("Notes")}};
    for (const auto &[field, caption] : expected) {
        const int column = history->columnOfField(field);
        QVERIFY2(column >= 0, qPrintable(field));
        QCOMPARE(history->columnCaption(column), caption);
        // The header shows it whole.
        QCOMPARE(history->treeView()->model()->headerData(column, Qt::Horizontal).toString(), caption);
        QVERIFY(history->columnWidth(column) >= QFontMetrics(history->treeView()->header()->font()).horizontalAdvance(caption));
    }
    for (int column = 0; column < history->columnCount(); ++column)   // no column shows a name like a key's
        QVERIFY2(!history->columnCaption(column).contains(QLatin1Char('_')), qPrintable(history->columnCaption(column)));
}
