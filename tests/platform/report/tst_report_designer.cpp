// The report designer, worked offscreen: a report built from nothing (band, a field dropped from a dataset, moved
// and resized by mouse and keys, undone and redone, saved, read back, previewed), properties of shipped templates
// changed one at a time with the rest of each file compared element by element, aligning several objects, and a
// screenshot of the designer on a shipped template.
#include "ReportFixture.h"
#include "tests/support/TestOutput.h"

#include "platform/report/Report.h"
#include "platform/report/ReportDesignCanvas.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportDesignItems.h"
#include "platform/report/ReportDesignTrees.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPropertyTable.h"
#include "platform/system/MessageSeam.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using namespace reportfixture;

namespace {

const QString DataFolder = QStringLiteral(TARNWICK_SOURCE_DIR "/data/");

// Where two XML trees differ: "Name/attribute" for an attribute of a named element, "path: what" otherwise.
void diffXml(const XmlNode *a, const XmlNode *b, const QString &path, QStringList *out)
{
    const QString here = a->attribute(QStringLiteral("Name"), path);
    if (a->type != b->type || a->name != b->name || a->text != b->text) {
        out->append(here + QStringLiteral(": node"));
        return;
    }
    QStringList keys;
    for (const auto &attribute : a->attributes + b->attributes)
        if (!keys.contains(attribute.first))
            keys.append(attribute.first);
    for (const QString &key : keys)
        if (a->hasAttribute(key) != b->hasAttribute(key) || a->attribute(key) != b->attribute(key))
            out->append(here + QLatin1Char('/') + key);
    const QList<XmlNode *> ea = a->elements(), eb = b->elements();
    if (ea.size() != eb.size()) {
        out->append(here + QStringLiteral(": children"));
        return;
    }
    for (int i = 0; i < ea.size(); ++i)
        diffXml(ea[i], eb[i], here + QLatin1Char('/') + ea[i]->name, out);
}

QStringList xmlDifferences(const QByteArray &before, const QByteArray &after)
{
    XmlDocument a, b;
    QString error;
    if (!a.parse(before, &error) || !b.parse(after, &error))
        return {QStringLiteral("not XML: ") + error};
    QStringList out;
    diffXml(a.root(), b.root(), a.root()->name, &out);
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The centre of an object on the canvas viewport.
QPoint viewportPoint(ReportDesignCanvas *canvas, const QString &name, QPointF offset = {})
{
    ReportObjectItem *item = canvas->objectItem(name);
    return canvas->mapFromScene(item->mapToScene(QRectF(QPointF(), item->size()).center() + offset));
}

// A mouse drag on a widget, with the button held during the moves.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + (to - from) / 3, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        messages_.clear();
        seam::setAnswerer([this](const seam::Question &q, QString *) {
            messages_.append(q.body);
            return answer_;
        });
    }
    void cleanup() { seam::setAnswerer({}); }

    // A missing file opens an empty A4 portrait report; Save of it asks where and adds the extension.
    void missingFileOpensEmptyReport()
    {
        QTemporaryDir dir;
        Report report;
        QVERIFY(!report.loadFromFile(dir.filePath(QStringLiteral("missing.fr3"))));
        ReportDesigner designer(report, QString());
        const ReportPage *page = designer.document()->page();
        QVERIFY(page);
        QCOMPARE(page->paper, QSizeF(210, 297));
        QCOMPARE(page->node->attribute(QStringLiteral("Orientation")), QStringLiteral("poPortrait"));
        QCOMPARE(page->node->attribute(QStringLiteral("PaperSize")), QStringLiteral("9"));
        QVERIFY(page->bands.isEmpty());
        QVERIFY(designer.windowTitle().contains(QStringLiteral("(new report)")));

        // Objects need a band: the designer says so and adds nothing.
        QVERIFY(designer.addObject(ObjectKind::Memo).isEmpty());
        QCOMPARE(messages_.size(), 1);

        const QString band = designer.addBand(BandKind::ReportTitle);
        const QString memo = designer.addObject(ObjectKind::Memo);
        QCOMPARE(designer.document()->object(memo)->font.family(), QStringLiteral("Arial"));
        QCOMPARE(designer.document()->object(memo)->font.pointSizeF(), 9.75);
        ReportDesigner::setSaveFileAsker([&dir](QWidget *, const seam::SaveFileQuestion &) { return dir.filePath(QStringLiteral("new")); });
        QVERIFY(designer.save());
        QCOMPARE(designer.fileName(), dir.filePath(QStringLiteral("new.fr3")));
        ReportTemplate back;
        QVERIFY(back.load(designer.fileName()));
        QCOMPARE(back.pages().first().bands.first().name, band);
        QCOMPARE(back.pages().first().bands.first().objects.first().text, QStringLiteral("Text"));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        QVERIFY(designer.grab().save(testoutput::path(QStringLiteral("report-designer-new.png"))));
    }

    // Band, a field dropped from the data tree, moved and resized by mouse and keys, undo and redo, save and reload
    // (the same file as was built), preview on the data.
    void buildMoveUndoSaveReloadPreview()
    {
        QTemporaryDir dir;
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        fillThree(gages);
        Report report;
        report.setDataSources({&gages});
        ReportDesigner designer(report, dir.filePath(QStringLiteral("built.fr3")));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        ReportDesignDocument *doc = designer.document();
        ReportDesignCanvas *canvas = designer.canvas();

        designer.addBand(BandKind::PageHeader);
        const QString band = designer.addBand(BandKind::MasterData);
        QCOMPARE(doc->band(band)->dataSet, QStringLiteral("Gages"));   // the data tree's first dataset
        QCOMPARE(doc->page()->bands.last().name, band);

        // Drop the field "serial" of the data tree on the band.
        ReportDataTree *data = designer.dataTree();
        QTreeWidgetItem *serial = data->topLevelItem(0)->child(0);
        QCOMPARE(serial->text(0), QStringLiteral("serial"));
        std::unique_ptr<QMimeData> mime(data->model()->mimeData({data->model()->index(0, 0, data->model()->index(0, 0))}));
        QVERIFY(mime);
        const QPoint at = canvas->mapFromScene(canvas->bandItem(band)->scenePos() + QPointF(41, 0.5));
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(canvas->selectedNames().size(), 1);
        const QString memo = canvas->selectedNames().first();
        const ReportObject *object = doc->object(memo);
        QVERIFY(object);
        QCOMPARE(object->text, QStringLiteral("[Gages.\"serial\"]"));
        QCOMPARE(object->dataSet, QStringLiteral("Gages"));
        QCOMPARE(doc->bandOfObject(memo)->name, band);
        QCOMPARE(object->rect.topLeft(), QPointF(40, 0));   // snapped to the grid of 4
        const QByteArray afterDrop = doc->data();
        QVERIFY(afterDrop.contains("<item DataSetName=\"Gages\"/>"));

        // The mouse: drag by (30, 5) on the grid of 4 moves it by (32, 4).
        const QPoint from = viewportPoint(canvas, memo);
        drag(canvas->viewport(), from, from + QPoint(30, 5));
        QTRY_COMPARE(doc->object(memo)->rect.topLeft(), QPointF(72, 4));

        // The keys: steps of the grid, Ctrl for one pixel, Shift to resize.
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Right);
        QCOMPARE(doc->object(memo)->rect.topLeft(), QPointF(80, 4));
        QTest::keyClick(canvas, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(doc->object(memo)->rect.topLeft(), QPointF(80, 3));
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(doc->object(memo)->rect.size(), QSizeF(124, 18));

        // The mouse on the right edge widens it.
        const ReportObjectItem *item = canvas->objectItem(memo);
        const QPoint edge = canvas->mapFromScene(item->mapToScene(QPointF(item->size().width() - 1, 9)));
        drag(canvas->viewport(), edge, edge + QPoint(37, 0));
        QTRY_COMPARE(doc->object(memo)->rect, QRectF(80, 3, 160, 18));
        const QByteArray built = doc->data();

        // Undo back to the drop, step by step; redo to the end.
        QUndoStack *undo = doc->undoStack();
        const int steps = undo->index();
        QAction *undoAction = designer.action(QStringLiteral("UndoAction"));
        undoAction->trigger();
        QCOMPARE(doc->object(memo)->rect, QRectF(80, 3, 124, 18));
        undoAction->trigger();   // the resize key
        QCOMPARE(doc->object(memo)->rect, QRectF(80, 3, 120, 18));
        undoAction->trigger();   // the three key steps of the same selection: one undo step
        QCOMPARE(doc->object(memo)->rect.topLeft(), QPointF(72, 4));
        undoAction->trigger();   // the drag
        QCOMPARE(doc->data(), afterDrop);
        undoAction->trigger();   // the drop
        QVERIFY(!doc->object(memo));
        QCOMPARE(canvas->objectItem(memo), nullptr);
        while (undo->index() < steps)
            designer.action(QStringLiteral("RedoAction"))->trigger();
        QCOMPARE(doc->data(), built);

        // Save and read back: the same file, the same report.
        QVERIFY(designer.save());
        QVERIFY(!doc->isModified());
        QCOMPARE(readFile(designer.fileName()), built);
        Report again;
        QVERIFY(again.loadFromFile(designer.fileName()));
        const ReportBand &reread = again.reportTemplate().pages().first().bands.last();
        QCOMPARE(reread.name, band);
        QCOMPARE(reread.dataSet, QStringLiteral("Gages"));
        QCOMPARE(reread.objects.size(), 1);
        QCOMPARE(reread.objects.first().rect, QRectF(80, 3, 160, 18));
        QCOMPARE(reread.objects.first().text, QStringLiteral("[Gages.\"serial\"]"));

        // Preview on the data: one row per gage.
        ReportPreview *preview = designer.showPreview();
        QVERIFY(preview);
        QVERIFY(preview->findNext(QStringLiteral("G-003")));
        QVERIFY(!preview->findNext(QStringLiteral("[Gages")));
        QVERIFY(messages_.isEmpty());
    }

    // One property of a shipped template changed through the property table: the saved file differs from the
    // shipped one in that attribute only.
    void propertyEditKeepsTheRest_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("text") << "GageList.fr3" << "Memo25" << "Text" << QVariant("Gage Register 2027") << QStringList{"Memo25/Memo.UTF8W"};
        QTest::newRow("font size") << "Overdue.fr3" << "Memo3" << "Font size" << QVariant(15.0) << QStringList{"Memo3/Font.Height"};
        QTest::newRow("bold") << "CheckOut.fr3" << "Memo50" << "Bold" << QVariant(true) << QStringList{"Memo50/Font.Style"};
        QTest::newRow("fill") << "GageList.fr3" << "Memo37" << "Fill" << QVariant("#ffee00") << QStringList{"Memo37/Fill.BackColor"};
        QTest::newRow("alignment") << "GageList.fr3" << "Memo41" << "Horizontal alignment" << QVariant(1) << QStringList{"Memo41/HAlign"};
        QTest::newRow("left") << "Calibration.fr3" << "Line88" << "Left" << QVariant(12.0) << QStringList{"Line88/Left"};
        QTest::newRow("barcode kind") << "GageLabel.fr3" << "BarCode139" << "Barcode kind" << QVariant(8) << QStringList{"BarCode139/BarType"};
        QTest::newRow("format") << "GageList.fr3" << "Memo42" << "Format string" << QVariant("yyyy-mm-dd") << QStringList{"Memo42/DisplayFormat.FormatStr"};
        QTest::newRow("frame side") << "GageList.fr3" << "Memo38" << "Frame top" << QVariant(true)
                                                                 << QStringList{"Memo38/Frame.Typ"};
    }
    void propertyEditKeepsTheRest()
    {
        QFETCH(QString, file);
        QFETCH(QString, object);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QStringList, changed);
        QTemporaryDir dir;
        const QString copy = dir.filePath(file);
        QVERIFY(QFile::copy(DataFolder + file, copy));
        Report report;
        QVERIFY(report.loadFromFile(copy));
        ReportDesigner designer(report, copy);
        designer.canvas()->select({object});
        ReportPropertyTable *table = designer.properties();
        QWidget *editor = nullptr;
        QTRY_VERIFY((editor = table->editor(property)));
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(value.toString());
            emit line->editingFinished();
        } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
            spin->setValue(value.toDouble());
        } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
            QVERIFY(box->isChecked() != value.toBool());
            box->setChecked(value.toBool());
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setCurrentIndex(value.toInt());
            emit combo->activated(value.toInt());
        } else {
            QFAIL("no editor");
        }
        QVERIFY(designer.document()->isModified());
        QVERIFY(designer.save());
        QCOMPARE(xmlDifferences(readFile(DataFolder + file), readFile(copy)), changed);
        // Undo gives back the shipped file exactly.
        designer.document()->undoStack()->undo();
        QCOMPARE(xmlDifferences(readFile(DataFolder + file), designer.document()->data()), QStringList());
        QVERIFY(messages_.isEmpty());
    }

    // What the engine cannot render (an unknown object, a script) stays in the file through moves and deletes.
    void unknownPartsSurviveEdits()
    {
        ListOptions options;
        options.masterObjects = QStringLiteral("<TfrxChartView Name=\"Chart1\" Left=\"500\" Top=\"0\" Width=\"90\" Height=\"18\" "
                                               "SeriesData=\"x\"><TfrxSeriesItem Source=\"y\"/></TfrxChartView>");
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList(options)));
        const QByteArray original = report.reportTemplate().saveToData();
        ReportDesigner designer(report, QString());
        ReportDesignDocument *doc = designer.document();
        designer.canvas()->select({QStringLiteral("M1"), QStringLiteral("M2")});
        designer.canvas()->nudge(0, 2, false);
        doc->removeItems({QStringLiteral("M3")});
        const QStringList diff = xmlDifferences(original, doc->data());
        QVERIFY2(diff.contains(QStringLiteral("MasterData1: children")), qPrintable(diff.join(',')));
        QVERIFY(doc->data().contains("<TfrxChartView Name=\"Chart1\" Left=\"500\" Top=\"0\" Width=\"90\" Height=\"18\" "
                                     "SeriesData=\"x\"><TfrxSeriesItem Source=\"y\"/></TfrxChartView>"));
        QCOMPARE(doc->object(QStringLiteral("M1"))->rect.top(), 2.0);
        QVERIFY(!doc->object(QStringLiteral("M3")));
        doc->undoStack()->undo();
        doc->undoStack()->undo();
        QCOMPARE(doc->data(), original);
    }

    // Several objects lined up with (or sized like) the first one picked, as one undo step.
    void alignSeveral_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QRectF>("second");   // M2 (100, 0, 200, 18) after aligning it to M4 (400, 0, 100, 18)
        QTest::newRow("left") << "AlignLeftAction" << QRectF(400, 0, 200, 18);
        QTest::newRow("right") << "AlignRightAction" << QRectF(300, 0, 200, 18);
        QTest::newRow("centre across") << "CenterHorizontallyAction" << QRectF(350, 0, 200, 18);
        QTest::newRow("same width") << "SameWidthAction" << QRectF(100, 0, 100, 18);
    }
    void alignSeveral()
    {
        QFETCH(QString, action);
        QFETCH(QRectF, second);
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportDesigner designer(report, QString());
        designer.canvas()->select({QStringLiteral("M4"), QStringLiteral("M2")});
        const int before = designer.document()->undoStack()->count();
        designer.action(action)->trigger();
        QCOMPARE(designer.document()->object(QStringLiteral("M2"))->rect, second);
        QCOMPARE(designer.document()->object(QStringLiteral("M4"))->rect, QRectF(400, 0, 100, 18));
        QCOMPARE(designer.document()->undoStack()->count(), before + 1);
    }

    // A band's height, and a name that is taken or no name: refused with a message, nothing changed.
    void bandHeightAndNames()
    {
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportDesigner designer(report, QString());
        ReportDesignDocument *doc = designer.document();
        const double summaryTop = doc->band(QStringLiteral("ReportSummary1"))->top;
        doc->setBandHeight(QStringLiteral("MasterData1"), 40);
        QCOMPARE(doc->band(QStringLiteral("MasterData1"))->height, 40.0);
        // The bands under it move down, so the engine still prints them in the designer's order.
        QVERIFY(doc->band(QStringLiteral("ReportSummary1"))->top > summaryTop);
        QStringList order;
        for (const ReportBand &band : doc->page()->bands)
            order.append(band.name);
        QCOMPARE(order, (QStringList{"ReportTitle1", "PageHeader1", "GroupHeader1", "MasterData1", "GroupFooter1",
                                     "ReportSummary1", "PageFooter1"}));

        const QByteArray before = doc->data();
        const QList<DesignProperty> rows = design_properties(*doc, QStringLiteral("M1"));
        const DesignProperty name = rows.first();
        QString error;
        QVERIFY(!set_design_property(*doc, {QStringLiteral("M1")}, name, QStringLiteral("M2"), &error));
        QCOMPARE(error, QStringLiteral("The name M2 is in use"));
        QVERIFY(!set_design_property(*doc, {QStringLiteral("M1")}, name, QStringLiteral("1 bad"), &error));
        QCOMPARE(doc->data(), before);
        QVERIFY(set_design_property(*doc, {QStringLiteral("M1")}, name, QStringLiteral("SerialText"), &error));
        QVERIFY(doc->object(QStringLiteral("SerialText")));
    }

    // A band chosen in the report tree goes with its objects by the Delete key and comes back by undo; its bottom
    // edge dragged with the mouse sets its height on the grid.
    void deleteBandAndDragItsEdge()
    {
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportDesigner designer(report, QString());
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        ReportDesignDocument *doc = designer.document();
        ReportDesignCanvas *canvas = designer.canvas();
        const QByteArray original = doc->data();

        QTreeWidgetItem *group = designer.reportTree()->findItems(QStringLiteral("GroupFooter1"), Qt::MatchRecursive).value(0);
        QVERIFY(group);
        group->setSelected(true);
        QCOMPARE(canvas->selectedNames(), QStringList{"GroupFooter1"});
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Delete);
        QVERIFY(!doc->band(QStringLiteral("GroupFooter1")));
        QVERIFY(!doc->object(QStringLiteral("F1")));
        QVERIFY(designer.reportTree()->findItems(QStringLiteral("F1"), Qt::MatchRecursive).isEmpty());
        QVERIFY(designer.windowTitle().endsWith(QStringLiteral(" *")));
        designer.action(QStringLiteral("UndoAction"))->trigger();
        QCOMPARE(doc->data(), original);
        QVERIFY(!designer.windowTitle().endsWith(QStringLiteral(" *")));

        // The summary band is 20 high; its bottom edge (beside its text) dragged down by 21 makes it 40 (on the grid of 4).
        ReportBandItem *summary = canvas->bandItem(QStringLiteral("ReportSummary1"));
        const QPoint edge = canvas->mapFromScene(summary->mapToScene(QPointF(600, 19.5)));
        drag(canvas->viewport(), edge, edge + QPoint(0, 21));
        QTRY_COMPARE(doc->band(QStringLiteral("ReportSummary1"))->height, 40.0);
        QVERIFY(doc->band(QStringLiteral("PageFooter1"))->top > doc->band(QStringLiteral("ReportSummary1"))->top + 40);
    }

    // A rectangle drawn from a band's empty part selects the objects it touches; the band's caption selects it.
    void rubberBandAndCaption()
    {
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportDesigner designer(report, QString());
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        ReportDesignCanvas *canvas = designer.canvas();
        ReportBandItem *master = canvas->bandItem(QStringLiteral("MasterData1"));
        drag(canvas->viewport(), canvas->mapFromScene(master->mapToScene(QPointF(600, 3))),
             canvas->mapFromScene(master->mapToScene(QPointF(150, 15))));
        QStringList selected = canvas->selectedNames();
        selected.sort();
        QCOMPARE(selected, (QStringList{"M2", "M3", "M4"}));
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, canvas->mapFromScene(master->mapToScene(QPointF(300, -9))));
        QCOMPARE(canvas->selectedNames(), QStringList{"MasterData1"});
        QTRY_VERIFY(designer.properties()->editor(QStringLiteral("Dataset")));
        QCOMPARE(qobject_cast<QComboBox *>(designer.properties()->editor(QStringLiteral("Dataset")))->currentText(), QStringLiteral("Gages"));
    }

    // An object dragged onto another band moves into that band's element; undo puts it back.
    void dragOntoAnotherBand()
    {
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportDesigner designer(report, QString());
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        ReportDesignCanvas *canvas = designer.canvas();
        ReportDesignDocument *doc = designer.document();
        const QByteArray original = doc->data();
        canvas->select({QStringLiteral("M1")});
        const QPoint from = viewportPoint(canvas, QStringLiteral("M1"));
        const QPoint to = canvas->mapFromScene(canvas->bandItem(QStringLiteral("ReportSummary1"))->mapToScene(QPointF(450, 10)));
        drag(canvas->viewport(), from, to);
        QTRY_COMPARE(doc->bandOfObject(QStringLiteral("M1"))->name, QStringLiteral("ReportSummary1"));
        const QRectF rect = doc->object(QStringLiteral("M1"))->rect;
        QVERIFY2(qAbs(rect.left() - 400) <= 4 && rect.top() >= 0 && rect.top() <= 5, qPrintable(QStringLiteral("%1 %2").arg(rect.left()).arg(rect.top())));
        QCOMPARE(doc->band(QStringLiteral("MasterData1"))->objects.size(), 3);
        QCOMPARE(xmlDifferences(original, doc->data()),
                 (QStringList{"MasterData1: children", "ReportSummary1: children"}));
        doc->undoStack()->undo();
        QCOMPARE(doc->data(), original);
    }

    // A template with no report page keeps what it has and gets one to design on.
    // The designer finds names, makes new ones and saves without recursing over the tree.
    void deeplyNestedTemplateIsEditedAndSaved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deep.fr3"));
        const QByteArray deep = deepTemplate(XmlNestingLimit - 5);   // as deep as a template may nest
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(deep);
        }
        Report report;
        QVERIFY(report.loadFromFile(path));
        {
            ReportDesigner designer(report, path);
            ReportDesignDocument *document = designer.document();
            XmlNode *deepest = document->node(QStringLiteral("deepest"));
            QVERIFY(deepest);
            QCOMPARE(deepest->attribute(QStringLiteral("Keep")), QStringLiteral("1"));
            QCOMPARE(document->uniqueName(QStringLiteral("Deepest")), QStringLiteral("Deepest1"));
            QVERIFY(designer.save());
            const QString difference = firstDifference(readFile(path), deep);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            document->setObjectText(QStringLiteral("Title"), QStringLiteral("Changed"));
            QVERIFY(designer.save());
        }
        QByteArray changed = deep;
        changed.replace("Memo.UTF8W=\"Deep title\"", "Memo.UTF8W=\"Changed\"");
        const QString difference = firstDifference(readFile(path), changed);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void templateWithoutPage()
    {
        Report report;
        QVERIFY(report.reportTemplate().loadFromData("<TfrxReport><TfrxDialogPage Name=\"Dialog1\" Width=\"300\"/></TfrxReport>"));
        ReportDesigner designer(report, QString());
        QVERIFY(designer.document()->page());
        QVERIFY(designer.document()->data().contains("<TfrxDialogPage Name=\"Dialog1\" Width=\"300\"/>"));
        QVERIFY(!designer.addBand(BandKind::MasterData).isEmpty());
    }

    // Save As writes the new file and leaves the one it was read from as it was.
    void saveAsLeavesTheOriginal()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.fr3"));
        QFile out(first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(gageList());
        out.close();
        Report report;
        QVERIFY(report.loadFromFile(first));
        ReportDesigner designer(report, first);
        designer.document()->setObjectText(QStringLiteral("S1"), QStringLiteral("The end"));
        ReportDesigner::setSaveFileAsker([&dir](QWidget *, const seam::SaveFileQuestion &question) {
            return question.name.endsWith(QLatin1String("first.fr3")) ? dir.filePath(QStringLiteral("second.fr3")) : QString();
        });
        designer.action(QStringLiteral("SaveAsAction"))->trigger();
        QCOMPARE(designer.fileName(), dir.filePath(QStringLiteral("second.fr3")));
        QCOMPARE(readFile(first), gageList());
        QCOMPARE(xmlDifferences(gageList(), readFile(designer.fileName())), QStringList{"S1/Memo.UTF8W"});
        // Cancelled: nothing written, the file name stays.
        ReportDesigner::setSaveFileAsker([](QWidget *, const seam::SaveFileQuestion &) { return QString(); });
        QVERIFY(!designer.saveAs());
        QCOMPARE(designer.fileName(), dir.filePath(QStringLiteral("second.fr3")));
    }

    // Closing with unsaved changes asks; No drops them, Cancel stays open.
    void closeAsksForUnsavedChanges()
    {
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        ReportDesigner designer(report, QString());
        designer.show();
        designer.document()->setAttribute(QStringLiteral("M1"), QStringLiteral("Left"), QStringLiteral("4"));
        answer_ = 2;
        designer.reject();
        QVERIFY(designer.isVisible());
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_.first().startsWith(QStringLiteral("Save the changes")));
        answer_ = 7;
        designer.reject();
        QVERIFY(!designer.isVisible());
        answer_ = 1;
    }

    void opensWithinTheScreen_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::newRow("without an owner") << false;
        QTest::newRow("over a window in the screen's corner") << true;
    }
    // On a screen smaller than the designer's roomy size it opens within the screen's free area, the property
    // values on the right included.
    void opensWithinTheScreen()
    {
        QFETCH(bool, owned);
        QWidget owner;
        if (owned) {
            owner.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().topLeft().x(),
                              QGuiApplication::primaryScreen()->availableGeometry().topLeft().y(), 300, 200);
            owner.show();
            QVERIFY(QTest::qWaitForWindowExposed(&owner));
        }
        Report report;
        QVERIFY(report.loadFromFile(DataFolder + QStringLiteral("GageList.fr3")));
        ReportDesigner designer(report, report.fileName(), owned ? &owner : nullptr);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        const QRect free = designer.screen()->availableGeometry();
        QVERIFY2(free.contains(designer.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(designer.frameGeometry().x()).arg(designer.frameGeometry().y())
                                .arg(designer.frameGeometry().width()).arg(designer.frameGeometry().height())));
        QWidget *values = designer.properties();
        QVERIFY(values->isVisible() && values->width() > 0);
        QVERIFY(free.contains(QRect(values->mapToGlobal(QPoint(0, 0)), values->size())));
    }

    // The designer on a shipped template, as a user sees it.
    void screenshot()
    {
        ReportTable master(QStringLiteral("Master Table"), {QStringLiteral("gagesn"), QStringLiteral("GageDescription"),
                                                           QStringLiteral("GageLocation"), QStringLiteral("duedate")});
        Report report;
        report.setDataSources({&master});
        QVERIFY(report.loadFromFile(DataFolder + QStringLiteral("GageList.fr3")));
        ReportDesigner designer(report, report.fileName());
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        designer.canvas()->select({QStringLiteral("Memo38"), QStringLiteral("Memo39")});
        QTRY_VERIFY(designer.properties()->editor(QStringLiteral("Text")));
        QCOMPARE(qobject_cast<QLineEdit *>(designer.properties()->editor(QStringLiteral("Text")))->text(),
                 QStringLiteral("[Master Table.\"GageDescription\"]"));
        QVERIFY(designer.windowTitle().contains(QStringLiteral("GageList.fr3")));
        QVERIFY(designer.findChild<QLabel *>(QStringLiteral("StatusLabel"))->text().contains(QStringLiteral("Memo38")));
        QCOMPARE(designer.reportTree()->findItems(QStringLiteral("Memo38"), Qt::MatchRecursive).size(), 1);
        QVERIFY(designer.grab().save(testoutput::path(QStringLiteral("report-designer.png"))));
    }

private:
    QStringList messages_;
    int answer_ = 1;
};

QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
