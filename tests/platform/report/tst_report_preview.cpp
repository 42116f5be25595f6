// The preview's commands beyond paging and export: page setup (applied to the prepared pages and kept in the
// template), prepared pages saved to a file and opened again without the data, and the outline of group headers.
#include "ReportFixture.h"
#include "tests/support/TestOutput.h"

#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPageSetupDialog.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreparedFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/MessageSeam.h"

#include <QAction>
#include <QComboBox>
#include <QDataStream>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace reportfixture;

namespace {

// The gage list with a second group level, by description, inside the location's.
QByteArray twoLevelList()
{
    // Inserts the inner group header just before the opening of the master data tag, and does so
    // at each occurrence. The header therefore sits inside the location group and directly above
    // the data band. Its condition is written with &quot; because it lives inside an XML
    // attribute, and its memo prints the description, so the entries read "Kind Caliper" or "Kind
    // Plug".
    QByteArray xml = gageList();
    const QByteArray inner =
        "<TfrxGroupHeader Name=\"GroupHeader2\" Top=\"95\" Height=\"14\" Condition=\"Gages.&quot;description&quot;\">"
        + memo(QStringLiteral("G2"), 20, 300, QStringLiteral("Kind [Gages.\"description\"]")).toUtf8()
        + "</TfrxGroupHeader>\n<TfrxMasterData ";
    xml.replace("<TfrxMasterData ", inner);
    return xml;
}

// Names are zero-padded to three digits (G-000, G-001, …) and the dates run one day apart. The
// first half of the rows are Caliper and the first three quarters are Lab. With 120 rows: 0–59 are
// Caliper and 60–119 are Plug, while 0–89 are Lab and 90–119 are Shop. So Lab holds both kinds and
// Shop holds only Plug, which the outline test relies on.
void addGages(ReportTable &gages, int count)
{
    for (int i = 0; i < count; ++i)
        gages.addRow({QStringLiteral("G-%1").arg(i, 3, 10, QLatin1Char('0')), i < count / 2 ? QStringLiteral("Caliper") : QStringLiteral("Plug"),
                      QDate(2027, 1, 1).addDays(i), i * 1.5, i < count * 3 / 4 ? QStringLiteral("Lab") : QStringLiteral("Shop")});
}

// Paints one prepared page onto a white image of the page's own pixel size, so that two reports
// can be compared pixel for pixel. The page number is passed one-based, together with the total,
// so page-number fields draw the same on both sides.
QImage rendered(const PreparedReport &report, int page)
{
    const PreparedPage &p = report.pages[size_t(page)];
    QImage image(p.size.toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint_report_page(painter, p, page + 1, report.pageCount());
    return image;
}

// Finds the action by its object name among all of the window's children; findChild gives null
// when no action has that name.
QAction *action(QWidget *window, const char *name)
{
    return window->findChild<QAction *>(QLatin1String(name));
}

}  // namespace

// The temporary directory is shared by every test in the class and removed with it. messages_
// gathers the body of each message the code under test would have shown.
class TestReportPreview : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QStringList messages_;

private slots:
    // QtTest runs init before each test function, so every test starts with an empty message list.
    void init()
    {
        messages_.clear();
        // Answers every question at once with 0, so no dialog blocks the run. Recording the body
        // lets a test assert that no error was reported.
        seam::setAnswerer([this](const seam::Question &q, QString *) {
            messages_.append(q.body);
            return 0;
        });
    }
    // Removes the answerer after each test so no recorder outlives its test object's run.
    void cleanup() { seam::setAnswerer({}); }

    // Landscape A4 with wider margins: the pages are laid out again on it (wider, fewer rows each), the preview stays
    // and follows, and the template holds the setup for a save.
    void pageSetupLaysThePagesOutAgainAndStaysInTheTemplate()
    {
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        addGages(gages, 120);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        const int portraitPages = report.prepared().pageCount();
        // The template starts as A4 portrait; mm_to_px converts millimetres to the prepared pages'
        // pixel units.
        QCOMPARE(report.prepared().pages[0].size, QSizeF(mm_to_px(210), mm_to_px(297)));
        ReportPreview *preview = report.showPreview();

        // Captures the setup the asker is handed, to check that the dialog starts from the
        // template's current values.
        ReportPageSetup asked;
        ReportPreview::setPageSetupAsker([&asked](ReportPageSetup &setup, QWidget *) {
            asked = setup;
            setup.paper = QSizeF(297, 210);
            setup.landscape = true;
            setup.leftMargin = 25;
            setup.topMargin = 20;
            return true;
        });
        action(preview, "PageSetupAction")->trigger();
        QCOMPARE(asked.paper, QSizeF(210, 297));   // the dialog started from the template's setup
        QVERIFY(!asked.landscape);
        // The same preview object is kept and refreshed, not replaced by a new window.
        QCOMPARE(report.preview(), preview);
        QCOMPARE(report.prepared().pages[0].size, QSizeF(mm_to_px(297), mm_to_px(210)));
        // Landscape leaves less height for the bands, so fewer rows fit on each page and there are
        // more pages.
        QVERIFY(report.prepared().pageCount() > portraitPages);
        // The smallest left and top over all items on the first page must land exactly on the new
        // margins, which shows the content was laid out again and not just moved.
        double left = 1e9, top = 1e9;
        for (const PreparedItem &item : report.prepared().pages[0].items) {
            left = std::min(left, item.rect.left());
            top = std::min(top, item.rect.top());
        }
        QCOMPARE(left, mm_to_px(25));
        QCOMPARE(top, mm_to_px(20));
        QCOMPARE(preview->pageCount(), report.prepared().pageCount());
        // The "of N" label next to the page box must follow the new page count.
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("PageOfLabel"))->text(),
                 QStringLiteral(" of %1 ").arg(report.prepared().pageCount()));
        QVERIFY(report.pageSetupChanged());

        // A round trip through saveToData shows the setup was written into the template and not
        // only into the prepared pages. The attributes hold millimetres as text.
        ReportTemplate saved;
        QVERIFY(saved.loadFromData(report.reportTemplate().saveToData()));
        const XmlNode *page = saved.pages().first().node;
        QCOMPARE(page->attribute(QStringLiteral("PaperWidth")), QStringLiteral("297"));
        QCOMPARE(page->attribute(QStringLiteral("PaperHeight")), QStringLiteral("210"));
        QCOMPARE(page->attribute(QStringLiteral("Orientation")), QStringLiteral("poLandscape"));
        QCOMPARE(page->attribute(QStringLiteral("LeftMargin")), QStringLiteral("25"));
        QCOMPARE(saved.pageSetup().topMargin, 20.0);

        // Cancelled: nothing changes.
        ReportPreview::setPageSetupAsker([](ReportPageSetup &, QWidget *) { return false; });
        // The prepared bytes taken before the cancelled dialog must match those taken after, so a
        // cancel leaves the pages exactly as they were.
        const QByteArray before = prepared_report_data(report.prepared());
        action(preview, "PageSetupAction")->trigger();
        QCOMPARE(prepared_report_data(report.prepared()), before);
        QVERIFY(messages_.isEmpty());
        preview->close();
    }

    // A page setup of another width (landscape, another paper, other margins) spreads the bands' contents across
    // the width between the new margins, in proportion; the template saved then prints the same on its own.
    void pageSetupUsesTheWholeWidth_data()
    {
        QTest::addColumn<QSizeF>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("leftMargin");
        QTest::addColumn<double>("rightMargin");
        // Factor worked out for each row: A4 landscape with 10/10 margins gives (297−20)/190 ≈
        // 1.458. The 25/15 margins give 257/190 ≈ 1.353. A3 portrait also gives 277/190. A5
        // landscape is 210 wide, so the factor is exactly 1 and the contents must not move
        // sideways.
        QTest::newRow("A4 landscape") << QSizeF(297, 210) << true << 10.0 << 10.0;
        QTest::newRow("A4 landscape, other margins") << QSizeF(297, 210) << true << 25.0 << 15.0;
        QTest::newRow("A3 portrait") << QSizeF(297, 420) << false << 10.0 << 10.0;
        QTest::newRow("A5 landscape: the same width") << QSizeF(210, 148) << true << 10.0 << 10.0;
    }

    void pageSetupUsesTheWholeWidth()
    {
        QFETCH(QSizeF, paper);
        QFETCH(bool, landscape);
        QFETCH(double, leftMargin);
        QFETCH(double, rightMargin);
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        addGages(gages, 10);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        // How far right the page's contents reach, from the left margin.
        const auto reach = [](const PreparedReport &prepared, double margin) {
            double right = 0;
            for (const PreparedItem &item : prepared.pages[0].items)
                right = std::max(right, item.rect.right());
            return right - mm_to_px(margin);
        };
        // The portrait reach is measured from 10 mm, the left margin the 190 mm divisor of the
        // factor assumes for the template.
        const double portrait = reach(report.prepared(), 10);
        ReportPageSetup setup = report.reportTemplate().pageSetup();
        setup.paper = paper;
        setup.landscape = landscape;
        setup.leftMargin = leftMargin;
        setup.rightMargin = rightMargin;
        QVERIFY(report.applyPageSetup(setup));
        const double factor = (paper.width() - leftMargin - rightMargin) / (210 - 10 - 10);
        QCOMPARE(report.prepared().pages[0].size, QSizeF(mm_to_px(paper.width()), mm_to_px(paper.height())));
        // Half a pixel of tolerance absorbs rounding from scaling each item. The message prints
        // both values when the check fails.
        QVERIFY2(std::abs(reach(report.prepared(), leftMargin) - portrait * factor) < 0.5,
                 qPrintable(QStringLiteral("%1 against %2").arg(reach(report.prepared(), leftMargin)).arg(portrait * factor)));

        // Saved and read again: the same pages, not stretched a second time.
        Report again;
        QVERIFY(again.reportTemplate().loadFromData(report.reportTemplate().saveToData()));
        again.setDataSources({&gages});
        QVERIFY(again.prepare());
        QVERIFY(std::abs(reach(again.prepared(), leftMargin) - portrait * factor) < 0.5);
    }

    // The dialog: a paper chosen sets the sides the way the orientation runs; sides typed choose their paper.
    void pageSetupDialog()
    {
        ReportPageSetup start;
        ReportPageSetupDialog dialog(start);
        auto *paper = dialog.findChild<QComboBox *>(QStringLiteral("PaperBox"));
        auto *width = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("PaperWidthBox"));
        auto *height = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("PaperHeightBox"));
        QCOMPARE(paper->currentText().left(2), QStringLiteral("A4"));
        // Switching to landscape swaps the A4 sides, so the width becomes the longer one.
        dialog.findChild<QRadioButton *>(QStringLiteral("LandscapeRadio"))->click();
        QCOMPARE(dialog.setup().paper, QSizeF(297, 210));
        QVERIFY(dialog.setup().landscape);
        // Selects the combo entry whose data is 5. activated is emitted by hand because
        // setCurrentIndex alone does not emit that signal, and the dialog reacts to it.
        paper->setCurrentIndex(paper->findData(5));   // Legal
        emit paper->activated(paper->currentIndex());
        // Legal keeps the landscape orientation, so its longer side comes first as the width.
        QCOMPARE(dialog.setup().paper, QSizeF(355.6, 215.9));
        QCOMPARE(dialog.setup().paperSize, 5);
        // Sides that match no listed paper give paperSize 256. A width shorter than the height
        // turns the orientation back to portrait.
        width->setValue(100);
        height->setValue(150);
        QCOMPARE(dialog.setup().paperSize, 256);
        QVERIFY(!dialog.setup().landscape);
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("LeftMarginBox"))->setValue(80);
        // 80 mm on a 100 mm wide paper is cut to a third of the width, 33.33 mm.
        QCOMPARE(dialog.setup().leftMargin, 100.0 / 3);   // at most a third of the paper
        // The screenshot goes to the test output folder, which mkpath creates first if it is
        // missing.
        const QString shot = testoutput::path(QStringLiteral("report-page-setup.png"));
        QDir().mkpath(QFileInfo(shot).absolutePath());
        dialog.show();
        QVERIFY(dialog.grab().save(shot));
    }

    // Saved from the preview and opened in another preview without the template or the data: the same pages, drawn
    // the same, with their title and outline; page setup and Edit are not offered for them.
    void preparedPagesSavedAndOpenedAgain()
    {
        // The path has no extension; the save is expected to add ".tpr".
        const QString path = dir.filePath(QStringLiteral("list"));
        QByteArray original;
        QImage firstPage;
        {
            Report report;
            QVERIFY(report.reportTemplate().loadFromData(twoLevelList()));
            ReportTable gages(QStringLiteral("Gages"), gageFields());
            fillThree(gages);
            addGages(gages, 80);
            report.setDataSources({&gages});
            QVERIFY(report.prepare());
            ReportPreview *preview = report.showPreview();
            // Returns the path only when the dialog asks with the prepared-report filter, so a
            // save in any other format would get an empty answer.
            ReportPreview::setSaveFileAsker([&](QWidget *, const seam::SaveFileQuestion &question) {
                return question.filter == prepared_report_filter() ? path : QString();
            });
            action(preview, "SaveAction")->trigger();
            QVERIFY(messages_.isEmpty());
            // The expected bytes are built from a copy that carries the report's title, because
            // the file written from the preview stores the title with the pages.
            PreparedReport copy = report.prepared();
            copy.title = report.title();
            original = prepared_report_data(copy);
            firstPage = rendered(report.prepared(), 0);
            preview->close();
        }
        QVERIFY(QFile::exists(path + QStringLiteral(".tpr")));

        Report empty;
        ReportPreview *preview = empty.showPreview();
        // Editing is switched on, so a hidden Edit action below shows that it is suppressed for
        // pages read from a file.
        preview->setEditable(true);
        ReportPreview::setOpenFileAsker([&](QWidget *, const QString &filter) {
            return filter == prepared_report_filter() ? path + QStringLiteral(".tpr") : QString();
        });
        action(preview, "OpenAction")->trigger();
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(QLatin1Char('\n'))));
        QVERIFY(empty.pagesFromFile());
        QCOMPARE(prepared_report_data(empty.prepared()), original);
        QCOMPARE(rendered(empty.prepared(), 0), firstPage);
        QVERIFY(preview->pageCount() > 1);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Preview - Report"));
        QVERIFY(!action(preview, "PageSetupAction")->isEnabled());
        QVERIFY(!action(preview, "EditAction")->isVisible());
        // Four top-level entries, because fillThree's rows come before the 80 added rows and form
        // their own location groups.
        QCOMPARE(preview->outlineTree()->topLevelItemCount(), 4);   // Lab A, Shop, Lab, Shop
        // G-079 is the last row added (count 80), so the search must reach the last of the pages
        // read back.
        QVERIFY(preview->findNext(QStringLiteral("G-079")));
        preview->close();
    }

    void exportGetsTheFormatsExtension_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");   // how the file written begins
        // The rows cover a bare name that gains the format's extension, a name already ending in
        // it that is not doubled, and another extension that is kept as typed. CSV has an empty
        // start, so only the file's size is checked for it.
        QTest::newRow("pdf, bare name") << "ExportPdfAction" << "gages" << "gages.pdf" << QByteArray("%PDF");
        QTest::newRow("pdf, with its extension") << "ExportPdfAction" << "gages.pdf" << "gages.pdf" << QByteArray("%PDF");
        QTest::newRow("pdf, other extension kept") << "ExportPdfAction" << "gages.out" << "gages.out" << QByteArray("%PDF");
        QTest::newRow("csv, bare name") << "ExportCsvAction" << "gages" << "gages.csv" << QByteArray();
        QTest::newRow("html, bare name") << "ExportHtmlAction" << "gages" << "gages.html" << QByteArray("<");
    }
    // The user types a name without an extension: the file is written with the chosen format's.
    void exportGetsTheFormatsExtension()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        QTemporaryDir folder;
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        addGages(gages, 3);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        ReportPreview *preview = report.showPreview();
        // Ignores the question and always answers with the typed name inside the fresh folder.
        ReportPreview::setSaveFileAsker([&](QWidget *, const seam::SaveFileQuestion &) { return folder.filePath(typed); });
        // The global :: is needed because the local QString named action hides the helper
        // function.
        QAction *item = ::action(preview, action.toLatin1().constData());
        QVERIFY(item);
        item->trigger();
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(QLatin1Char('\n'))));
        // The folder holds exactly one file, under the expected name, so no second copy or
        // differently named file was written.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        QFile file(folder.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 0);
        QVERIFY(file.read(start.size()) == start);
        preview->close();
    }

    void brokenPreparedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        PreparedReport one;
        one.pages.resize(1);
        one.pages[0].size = QSizeF(100, 100);
        // The three colours differ, so each one's serialised bytes can be found and broken
        // separately.
        PreparedItem item;
        item.text = QStringLiteral("kept");
        item.color = QColor(0x12, 0x34, 0x56);
        item.fill = QColor(0x21, 0x43, 0x65);
        item.frame.color = QColor(0x31, 0x53, 0x75);
        one.pages[0].items.push_back(item);
        const QByteArray good = prepared_report_data(one);
        QByteArray later = good;
        later[5] = char(9);   // the format version after the four bytes of the magic number
        QTest::newRow("empty") << QByteArray() << "is not a prepared report";
        QTest::newRow("template") << gageList() << "is not a prepared report";
        QTest::newRow("later version") << later << "later version of the program";
        // Removing the last seven bytes, or adding one byte, must both be caught as damage and not
        // read as a shorter or longer valid file.
        QTest::newRow("cut short") << good.left(good.size() - 7) << "damaged";
        QTest::newRow("trailing bytes") << good + "x" << "damaged";
        QByteArray huge = good;
        huge.replace(10, 4, QByteArray("\x7f\xff\xff\xff", 4));   // the page count, after an empty title
        QTest::newRow("huge count") << huge << "damaged";
        // A colour whose kind is none Qt knows: its first byte, as the stream writes a colour.
        const auto badColour = [&good](const QColor &colour) {
            QByteArray written;
            QDataStream out(&written, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << colour;
            QByteArray bytes = good;
            const qsizetype at = bytes.indexOf(written);
            if (at >= 0)
                bytes[at] = char(0x7f);
            return bytes;
        };
        QTest::newRow("text colour") << badColour(item.color) << "damaged";
        QTest::newRow("fill colour") << badColour(item.fill) << "damaged";
        QTest::newRow("frame colour") << badColour(item.frame.color) << "damaged";
    }

    // A file that is not one, or not whole, is named with the reason; the pages shown stay.
    void brokenPreparedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Each data row writes its own file, named after its tag.
        const QString path = dir.filePath(QStringLiteral("broken-%1.tpr").arg(QTest::currentDataTag()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // A real report is prepared first so there are pages on show whose survival can be
        // checked.
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        fillThree(gages);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        const QByteArray before = prepared_report_data(report.prepared());
        ReportPreview *preview = report.showPreview();
        QVERIFY(!preview->openPrepared(path));
        QCOMPARE(messages_.size(), 1);
        // The single message must begin with the file's path and contain the row's reason.
        QVERIFY2(messages_.first().startsWith(path) && messages_.first().contains(message), qPrintable(messages_.first()));
        QCOMPARE(prepared_report_data(report.prepared()), before);
        // After the failed open the shown pages are still the report's own and are not marked as
        // coming from a file.
        QVERIFY(!report.pagesFromFile());
        preview->close();
    }

    // The group headers as a tree, outer groups holding inner ones; choosing an entry shows its page.
    void outlineOfGroupHeaders()
    {
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(twoLevelList()));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        addGages(gages, 120);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        const QList<OutlineEntry> outline = report.prepared().outline();
        // With 120 rows: Lab covers rows 0–89 and holds Caliper (0–59) and Plug (60–89), while
        // Shop covers 90–119 and holds Plug only.
        QCOMPARE(outline.size(), 2);
        QCOMPARE(outline[0].text, QStringLiteral("Location: Lab"));
        QCOMPARE(outline[1].text, QStringLiteral("Location: Shop"));
        QStringList inner;
        for (const OutlineEntry &entry : outline[0].children)
            inner << entry.text;
        QCOMPARE(inner, (QStringList{"Kind Caliper", "Kind Plug"}));
        QCOMPARE(outline[1].children.size(), 1);
        QCOMPARE(outline[0].page, 0);
        QVERIFY(outline[1].page > 0);   // the Shop group starts on a later page
        bool shop = false;
        // Looks on the entry's page for the header text whose top matches the entry's top, so the
        // outline points at the header's exact place.
        for (const PreparedItem &item : report.prepared().pages[size_t(outline[1].page)].items)
            shop |= item.text == QLatin1String("Location: Shop") && qFuzzyCompare(item.rect.top(), outline[1].top);
        QVERIFY(shop);

        ReportPreview *preview = report.showPreview();
        // isVisibleTo checks visibility relative to the preview, so the panel counts as shown even
        // if the preview window itself is not visible.
        QVERIFY(preview->outlinePanel()->isVisibleTo(preview));
        QTreeWidget *tree = preview->outlineTree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("Kind Plug"));
        QTreeWidgetItem *shopItem = tree->topLevelItem(1);
        // Emitting itemClicked stands for a user click on the entry, which must move the preview
        // to the group's page.
        emit tree->itemClicked(shopItem, 0);
        QCOMPARE(preview->currentPage(), outline[1].page);
        emit tree->itemClicked(tree->topLevelItem(0), 0);
        QCOMPARE(preview->currentPage(), 0);
        // The outline action toggles the panel off; the second trigger turns it on again for the
        // screenshot.
        action(preview, "OutlineAction")->trigger();
        QVERIFY(!preview->outlinePanel()->isVisibleTo(preview));
        action(preview, "OutlineAction")->trigger();

        preview->resize(900, 700);
        preview->setZoom(0.75);
        const QString shot = testoutput::path(QStringLiteral("report-preview-outline.png"));
        QDir().mkpath(QFileInfo(shot).absolutePath());
        QVERIFY(preview->grab().save(shot));
        preview->close();
    }
};

// QTEST_MAIN creates the application and runs the slots in order. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
