// The displayed-field settings turned into editor rows and grid-column set-ups, the status editor's items, and
// split_text.
#include "app/data/DisplayedFields.h"

#include <QtTest>

using namespace DisplayedFields;

// Registering the enum lets QTest::addColumn and QFETCH carry EditorRow::Kind values through the
// data rows; without it those columns do not compile.
Q_DECLARE_METATYPE(EditorRow::Kind)

namespace {

// The fields of a calibration header with one of each kind.
const QList<FieldInfo> fields{
    {"calibration_id", Field::Integer, 0}, {"gage_id", Field::Integer, 0}, {"CalibrationDate", Field::DateTime, 0},
    {"NumUses", Field::Integer, 0}, {"Passed", Field::Boolean, 0}, {"Reading", Field::Float, 0},
    {"Technician", Field::Text, 50}, {"Notes", Field::Text, 0}, {"NotesMemo", Field::Text, 0},
    {"ShortMemo", Field::Text, 40}, {"Hyperlink1", Field::Text, 0}, {"Photo", Field::Blob, 0},
    {"Cost", Field::Unknown, 0}, {"CheckedOn", Field::Date, 0}, {"StartTime", Field::Time, 0}};

}  // namespace

// Each slot with a _data partner runs once per row that partner adds, and QFETCH reads that row's
// columns by name.
class DisplayedFieldsTest : public QObject
{
    Q_OBJECT
private slots:
    void splitText_data();
    void splitText();
    void editorRow_data();
    void editorRow();
    void missingFields();
    void columnSetup_data();
    void columnSetup();
    void statusColumns_data();
    void statusColumns();
    void statusItems();
};

void DisplayedFieldsTest::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    // The blanks after the commas are trimmed, so " In" becomes "In".
    QTest::newRow("status caption") << "0, In, in.bmp" << QStringList{"0", "In", "in.bmp"};
    QTest::newRow("one part") << "5" << QStringList{"5"};
    // Each part is trimmed, so "b " becomes "b". The trailing comma still yields a final empty
    // part, which gives four parts from three commas.
    QTest::newRow("empty parts") << "a,,b ," << QStringList{"a", "", "b", ""};
    // Empty text gives one empty part, not an empty list.
    QTest::newRow("empty text") << "" << QStringList{""};
    // Tabs, carriage returns and line feeds are trimmed like blanks. "\t1 " gives "1" and
    // "\r\nOut\n" gives "Out".
    QTest::newRow("control characters trimmed") << "\t1 ,\r\nOut\n" << QStringList{"1", "Out"};
    QTest::newRow("ten parts") << "0,1,2,3,4,5,6,7,8,9" << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Past nine separators the first ten parts are kept and the rest is dropped.
    QTest::newRow("more than ten") << "0,1,2,3,4,5,6,7,8,9,10"
                                   << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

void DisplayedFieldsTest::splitText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(split_text(text), parts);
}

// The kind comes from the field's type in the fields table. Only DateTime becomes Date, while
// Date, Time, Blob and Unknown fall back to Text. A Text field of length 0 becomes Memo, and one
// of length 50 keeps 50 as maxLength.
void DisplayedFieldsTest::editorRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("listItems");
    QTest::addColumn<EditorRow::Kind>("kind");
    QTest::addColumn<int>("maxLength");
    QTest::newRow("integer") << "NumUses" << QStringList() << EditorRow::Integer << 0;
    QTest::newRow("boolean") << "Passed" << QStringList() << EditorRow::Boolean << 0;
    QTest::newRow("float") << "Reading" << QStringList() << EditorRow::Float << 0;
    // Lower-case "calibrationdate" still finds "CalibrationDate", so the field lookup ignores
    // case.
    QTest::newRow("date") << "calibrationdate" << QStringList() << EditorRow::Date << 0;
    QTest::newRow("plain date is text") << "CheckedOn" << QStringList() << EditorRow::Text << 0;
    QTest::newRow("time is text") << "StartTime" << QStringList() << EditorRow::Text << 0;
    QTest::newRow("text keeps its length") << "Technician" << QStringList() << EditorRow::Text << 50;
    QTest::newRow("long text is a memo") << "Notes" << QStringList() << EditorRow::Memo << 0;
    QTest::newRow("other types are text") << "Photo" << QStringList() << EditorRow::Text << 0;
    QTest::newRow("unknown type is text") << "Cost" << QStringList() << EditorRow::Text << 0;
    // With list items, the Text field becomes Values and its maxLength is 0, not Technician's 50.
    QTest::newRow("list on text") << "Technician" << QStringList{"Ann", "Bob"} << EditorRow::Values << 0;
    QTest::newRow("list on integer") << "NumUses" << QStringList{"1", "2"} << EditorRow::Values << 0;
    // A Boolean field ignores its list items and keeps the Boolean kind with no values.
    QTest::newRow("no list on boolean") << "Passed" << QStringList{"x"} << EditorRow::Boolean << 0;
}

void DisplayedFieldsTest::editorRow()
{
    QFETCH(QString, field);
    QFETCH(QStringList, listItems);
    QFETCH(EditorRow::Kind, kind);
    QFETCH(int, maxLength);
    // One setting of field name, caption and list items is matched against the shared fields
    // table.
    const EditorRows rows = build_editor_rows({{field, QStringLiteral("Caption"), listItems}}, fields);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).kind, kind);
    QCOMPARE(rows.at(0).caption, QStringLiteral("Caption"));
    QCOMPARE(rows.at(0).fieldName, field);
    QCOMPARE(rows.at(0).maxLength, maxLength);
    // Values are only filled for Values rows; a Boolean row given {"x"} still has an empty list.
    QCOMPARE(rows.at(0).values, kind == EditorRow::Values ? listItems : QStringList());
}

// Rows keep the settings order; a missing or empty field name is reported once per build and gets no row.
void DisplayedFieldsTest::missingFields()
{
    QStringList missing;
    // The callback collects each reported name. The empty name arrives as "", and the two bad
    // settings leave only the first and fourth rows, in their settings order.
    const EditorRows rows = build_editor_rows(
        {{"Technician", "Who", {}}, {"NoSuchField", "X", {}}, {"", "Empty", {}}, {"calibrationdate", "When", {}}},
        fields, [&](const QString &name) { missing << name; });
    QCOMPARE(missing, (QStringList{"NoSuchField", ""}));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).caption, QStringLiteral("Who"));
    QCOMPARE(rows.at(1).caption, QStringLiteral("When"));
}

// The memo editor needs both the name and a Text length of 0. NotesMemo and Hyperlink1 get it.
// Notes, with length 0 but neither name, does not, and neither does ShortMemo, whose length is 40.
void DisplayedFieldsTest::columnSetup_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("listItems");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("memo");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("caption only") << "Technician" << QStringList() << true << false << QStringList();
    QTest::newRow("memo by name") << "NotesMemo" << QStringList() << true << true << QStringList();
    QTest::newRow("hyperlink by name") << "Hyperlink1" << QStringList() << true << true << QStringList();
    QTest::newRow("long text without the name") << "Notes" << QStringList() << true << false << QStringList();
    QTest::newRow("short text named memo") << "ShortMemo" << QStringList() << true << false << QStringList();
    // List items take precedence, so NotesMemo with {"a","b"} gets a list and no memo editor.
    QTest::newRow("list replaces memo") << "NotesMemo" << QStringList{"a", "b"} << true << false << QStringList{"a", "b"};
    // Reading has no entry in the settings below, so found is false.
    QTest::newRow("no settings row") << "Reading" << QStringList() << false << false << QStringList();
}

void DisplayedFieldsTest::columnSetup()
{
    QFETCH(QString, field);
    QFETCH(QStringList, listItems);
    QFETCH(bool, found);
    QFETCH(bool, memo);
    QFETCH(QStringList, list);
    QList<Setting> settings{{"Technician", "Who", {}}, {"NotesMemo", "Memo", listItems}, {"Hyperlink1", "Link", {}},
                            {"Notes", "Notes", {}}, {"ShortMemo", "Short", {}}};
    // A lower-case "notesmemo" entry placed first checks that the match ignores case and that the
    // first matching setting supplies the caption.
    if (field == QLatin1String("NotesMemo"))
        settings.prepend({"notesmemo", "First wins", listItems});
    // The FieldInfo is copied from the shared table by exact name; every field in the rows above
    // exists there.
    FieldInfo info;
    for (const FieldInfo &f : fields)
        if (f.name == field)
            info = f;
    const ColumnSetup setup = column_setup(info, settings);
    QCOMPARE(setup.found, found);
    QCOMPARE(setup.memoEditor, memo);
    QCOMPARE(setup.listItems, list);
    if (field == QLatin1String("NotesMemo"))
        QCOMPARE(setup.caption, QStringLiteral("First wins"));
}

// "checkedout" matches in any case, but "checkedoutdate" does not, so it is a whole-name match.
// "calib_icon" counts through its "_icon" part, while "myicon" lacks the underscore and does not.
void DisplayedFieldsTest::statusColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("status");
    QTest::newRow("checkedout") << "checkedout" << true;
    QTest::newRow("CheckedOut") << "CheckedOut" << true;
    QTest::newRow("_icon") << "calib_icon" << true;
    QTest::newRow("checkedoutdate") << "checkedoutdate" << false;
    QTest::newRow("icon without underscore") << "myicon" << false;
}

void DisplayedFieldsTest::statusColumns()
{
    QFETCH(QString, field);
    QFETCH(bool, status);
    QCOMPARE(is_status_column(field), status);
}

// An unused entry gives no item; the numbers stay the places in the list.
void DisplayedFieldsTest::statusItems()
{
    // The result starts with a blank item numbered -1. "unused" is dropped, so four entries give
    // four items. "3, Repair" keeps number 3, its place in the input, and does not become 2.
    const QList<StatusItem> items = status_items({"0, In, in.bmp", "1, Out, out.bmp", "unused", "3, Repair, r.bmp"});
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0).number, -1);
    QVERIFY(items.at(0).description.isEmpty());
    QCOMPARE(items.at(1).number, 0);
    QCOMPARE(items.at(1).description, QStringLiteral("In"));
    QCOMPARE(items.at(2).number, 1);
    QCOMPARE(items.at(3).number, 3);
    QCOMPARE(items.at(3).description, QStringLiteral("Repair"));
}

QTEST_GUILESS_MAIN(DisplayedFieldsTest)
#include "tst_displayed_fields.moc"
