// The inspector bar: an editor per row kind, texts and date values, clearing, read-only, and the signals its owner
// acts on.
#include "platform/grid/DateText.h"
#include "platform/grid/InspectorBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(EditorRow::Kind)

namespace {

EditorRows sample_rows()
{
    EditorRows rows(6);
    const std::tuple<const char *, const char *, EditorRow::Kind> defs[] = {
        {"When", "calibrationdate", EditorRow::Date}, {"Who", "Technician", EditorRow::Text},
        {"Count", "NumUses", EditorRow::Integer},     {"Passed", "Passed", EditorRow::Boolean},
        {"Notes", "Remarks", EditorRow::Memo},        {"Standard", "Standard", EditorRow::Values}};
    for (int i = 0; i < 6; ++i) {
        rows[i].caption = QLatin1String(std::get<0>(defs[i]));
        rows[i].fieldName = QLatin1String(std::get<1>(defs[i]));
        rows[i].kind = std::get<2>(defs[i]);
    }
    rows[1].maxLength = 5;
    rows[5].values = {QStringLiteral("A"), QStringLiteral("B")};
    return rows;
}

QLineEdit *line_of(QWidget *editor)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    return edit ? edit : editor->findChild<QLineEdit *>();
}

}  // namespace

class InspectorBarTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void editorsByKind_data();
    void editorsByKind();
    void typedTextsAndSignals();
    void datesSurviveClearing();
    void storedValuesShow();
    void readOnly();
    void lockedLookOutlastsStyleSheets_data();
    void lockedLookOutlastsStyleSheets();
    void memoButton();
    void valuesTakeOtherText_data();
    void valuesTakeOtherText();
    void longTextsShowTheirStart_data();
    void longTextsShowTheirStart();

private:
    std::unique_ptr<InspectorBar> bar_;
};

void InspectorBarTest::init()
{
    bar_ = std::make_unique<InspectorBar>();
    bar_->setRows(sample_rows());
    bar_->resize(300, 250);
    bar_->show();
}

void InspectorBarTest::editorsByKind_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("editorClass");
    QTest::newRow("date: a line with a calendar button") << 0 << "QWidget";
    QTest::newRow("text") << 1 << "QLineEdit";
    QTest::newRow("integer") << 2 << "QLineEdit";
    QTest::newRow("boolean") << 3 << "QCheckBox";
    QTest::newRow("memo: a line with a button") << 4 << "QWidget";
    QTest::newRow("values") << 5 << "QComboBox";
}

void InspectorBarTest::editorsByKind()
{
    QFETCH(int, row);
    QFETCH(QString, editorClass);
    QCOMPARE(QString::fromLatin1(bar_->editor(row)->metaObject()->className()), editorClass);
    QCOMPARE(bar_->captionLabel(row)->text(), sample_rows().at(row).caption);
    QCOMPARE(bar_->captionLabel(row)->toolTip(), sample_rows().at(row).fieldName);
    QCOMPARE(bar_->rowOfField(sample_rows().at(row).fieldName.toUpper()), row);
}

void InspectorBarTest::typedTextsAndSignals()
{
    QSignalSpy started(bar_.get(), &InspectorBar::editStarted);
    QLineEdit *who = line_of(bar_->editor(1));
    QTest::keyClicks(who, QStringLiteral("Bartholomew"));
    QCOMPARE(bar_->text(1), QStringLiteral("Barth"));   // at most the field's length
    QVERIFY(started.count() > 0);
    QCOMPARE(started.last().at(0).toInt(), 1);

    QLineEdit *count = line_of(bar_->editor(2));
    QTest::keyClicks(count, QStringLiteral("1x2"));
    QCOMPARE(bar_->text(2), QStringLiteral("12"));   // digits only

    qobject_cast<QCheckBox *>(bar_->editor(3))->click();
    QCOMPARE(bar_->text(3), QStringLiteral("True"));
    auto *combo = qobject_cast<QComboBox *>(bar_->editor(5));
    QCOMPARE(combo->count(), 3);
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    QCOMPARE(bar_->text(5), QStringLiteral("B"));

    bar_->clearTexts();
    for (int row = 0; row < bar_->rowCount(); ++row)
        QCOMPARE(bar_->text(row), QString());
    QVERIFY(!qobject_cast<QCheckBox *>(bar_->editor(3))->isChecked());
    QCOMPARE(combo->currentIndex(), 0);
}

// The date value stays when the texts are cleared; a typed date becomes the date value when the edit is left.
void InspectorBarTest::datesSurviveClearing()
{
    bar_->setDateValue(0, QDate(2025, 1, 31));
    QCOMPARE(bar_->text(0), DateText::show(QDate(2025, 1, 31)));
    bar_->clearTexts();
    QCOMPARE(bar_->text(0), QString());
    QCOMPARE(bar_->dateValue(0), QDate(2025, 1, 31));

    QLineEdit *when = line_of(bar_->editor(0));
    when->setFocus();
    QTest::keyClicks(when, QStringLiteral("2025-03-04"));
    QTest::keyClick(when, Qt::Key_Tab);
    QCOMPARE(bar_->dateValue(0), QDate(2025, 3, 4));
    QCOMPARE(bar_->text(0), QStringLiteral("2025-03-04"));
}

// Values set by the owner (a stored calibration) show in their editors, a value no longer listed included.
void InspectorBarTest::storedValuesShow()
{
    bar_->setText(3, QStringLiteral("-1"));
    QVERIFY(qobject_cast<QCheckBox *>(bar_->editor(3))->isChecked());
    bar_->setText(3, QStringLiteral("False"));
    QVERIFY(!qobject_cast<QCheckBox *>(bar_->editor(3))->isChecked());
    bar_->setText(5, QStringLiteral("Old block"));
    QCOMPARE(qobject_cast<QComboBox *>(bar_->editor(5))->currentText(), QStringLiteral("Old block"));
    bar_->setText(4, QStringLiteral("first line\nsecond line"));
    QCOMPARE(line_of(bar_->editor(4))->text(), QStringLiteral("first line"));
    QCOMPARE(bar_->text(4), QStringLiteral("first line\nsecond line"));
}

void InspectorBarTest::readOnly()
{
    QVERIFY(bar_->setProperty("CaptionWidth", 90));   // the window's layout sets it by name
    QCOMPARE(bar_->captionLabel(0)->minimumWidth(), 90);
    QVERIFY(bar_->setProperty("readOnly", true));   // the permissions set it by name
    QVERIFY(bar_->isReadOnly());
    QVERIFY(line_of(bar_->editor(1))->isReadOnly());
    QVERIFY(line_of(bar_->editor(0))->isReadOnly());
    QVERIFY(!bar_->editor(3)->isEnabled());
    QVERIFY(!bar_->editor(5)->isEnabled());
    QVERIFY(!bar_->editor(4)->findChild<QToolButton *>()->isEnabled());
    bar_->setRows(sample_rows());   // rows built later come under the same rule
    QVERIFY(line_of(bar_->editor(1))->isReadOnly());
    // Locked editors look it: the window's colour behind their text, the editing colour again when unlocked.
    const QColor window = bar_->palette().color(QPalette::Window), base = bar_->palette().color(QPalette::Base);
    QVERIFY(window != base);
    for (int row : {0, 1, 4})
        QCOMPARE(line_of(bar_->editor(row))->palette().color(QPalette::Base), window);
    bar_->setReadOnly(false);
    QVERIFY(!line_of(bar_->editor(1))->isReadOnly());
    QVERIFY(bar_->editor(3)->isEnabled());
    for (int row : {0, 1})
        QCOMPARE(line_of(bar_->editor(row))->palette().color(QPalette::Base), base);
}

void InspectorBarTest::lockedLookOutlastsStyleSheets_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked after it was shown writable") << true;
    QTest::newRow("writable after it was shown locked") << false;
}

// Under a window with a style sheet a widget's colours are put back as it is polished again (a value shown clears a
// row's own style sheet; a date that is no date marks it): the look stays as the bar is, locked or writable.
void InspectorBarTest::lockedLookOutlastsStyleSheets()
{
    QFETCH(bool, locked);
    QWidget window;
    window.setStyleSheet(QStringLiteral("QLabel { padding: 1px; }"));
    auto *bar = new InspectorBar(&window);
    bar->setRows(sample_rows());
    bar->setReadOnly(!locked);
    window.resize(300, 250);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->setReadOnly(locked);
    bar->setText(1, QStringLiteral("Ann"));
    bar->setText(0, QStringLiteral("no date"));
    line_of(bar->editor(0))->setStyleSheet(QStringLiteral("color: red"));
    const QColor expected = bar->palette().color(locked ? QPalette::Window : QPalette::Base);
    QVERIFY(bar->palette().color(QPalette::Window) != bar->palette().color(QPalette::Base));
    for (int row : {0, 1}) {
        QLineEdit *edit = line_of(bar->editor(row));
        const QImage drawn = edit->grab().toImage();
        QCOMPARE(drawn.pixelColor(drawn.width() - 6, drawn.height() / 2), expected);
    }
}

void InspectorBarTest::memoButton()
{
    QSignalSpy clicked(bar_.get(), &InspectorBar::editButtonClicked);
    QTest::mouseClick(bar_->editor(4)->findChild<QToolButton *>(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 4);
    QVERIFY(line_of(bar_->editor(4))->isReadOnly());   // memo text is edited in the dialog only
}

void InspectorBarTest::valuesTakeOtherText_data()
{
    QTest::addColumn<QString>("typed");    // typed into the row, or empty to choose from the list
    QTest::addColumn<int>("chosen");       // the list item chosen when nothing is typed
    QTest::addColumn<QString>("text");     // the row's text then
    QTest::newRow("a value not in the list") << "Gauge block 7" << -1 << "Gauge block 7";
    QTest::newRow("a listed value typed") << "B" << -1 << "B";
    QTest::newRow("a listed value chosen") << "" << 1 << "A";
    QTest::newRow("the empty item chosen") << "" << 0 << "";
}

// A row with a list of values is an editable combo, as the grids' columns are: the list offers values, other text
// is taken as typed, and the list does not grow by what was typed.
void InspectorBarTest::valuesTakeOtherText()
{
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    QFETCH(QString, text);
    auto *combo = qobject_cast<QComboBox *>(bar_->editor(5));
    QVERIFY(combo->isEditable());
    bar_->setText(5, QStringLiteral("A"));
    QSignalSpy started(bar_.get(), &InspectorBar::editStarted);
    if (!typed.isEmpty()) {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    } else {
        if (chosen == combo->currentIndex())
            combo->setCurrentIndex(chosen == 0 ? 1 : 0);
        combo->setCurrentIndex(chosen);
        emit combo->activated(chosen);
    }
    QCOMPARE(bar_->text(5), text);
    QVERIFY(text == QLatin1String("A") || !started.isEmpty());
    QCOMPARE(combo->count(), 3);
    // Shown again by the owner (another record and back), the text stays what it is.
    bar_->setText(5, QStringLiteral("B"));
    bar_->setText(5, text);
    QCOMPARE(combo->currentText(), text);
    QCOMPARE(combo->count(), 3);
}

void InspectorBarTest::longTextsShowTheirStart_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("text") << 1;
    QTest::newRow("date row holding other text") << 0;
    QTest::newRow("memo") << 4;
    QTest::newRow("values") << 5;
}

// A text longer than its row shows its beginning: set by the owner, and after the user typed it and left the row.
void InspectorBarTest::longTextsShowTheirStart()
{
    QFETCH(int, row);
    EditorRows rows = sample_rows();
    rows[1].maxLength = 0;
    bar_->setRows(rows);
    bar_->resize(220, 250);
    bar_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(bar_.get()));
    const QString start = QStringLiteral("Torque wrench");
    const QString text = start + QStringLiteral(" 20-100 Nm with a long remark after it, longer than the row");
    QLineEdit *edit = line_of(bar_->editor(row));
    QVERIFY(edit);
    QVERIFY2(edit->fontMetrics().horizontalAdvance(text) > edit->width(), "the text must be longer than the row");
    bar_->setText(row, text);
    QCOMPARE(edit->text().left(start.size()), start);
    QCOMPARE(edit->cursorPosition(), 0);
    if (edit->isReadOnly())
        return;   // a memo row is typed in its dialog
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->cursorPosition(), int(text.size()));
    edit->clearFocus();
    QCOMPARE(bar_->text(row), text);
    QCOMPARE(edit->cursorPosition(), 0);
}

QTEST_MAIN(InspectorBarTest)
#include "tst_InspectorBar.moc"
