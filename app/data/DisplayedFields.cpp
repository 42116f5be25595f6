/*
 * Reads a settings table once into plain Setting rows, then matches them against a dataset's
 * fields to build editor rows and grid-column set-ups. read_settings walks the settings dataset
 * and splits ListItems into lines. build_editor_rows looks up each setting's field by name without
 * regard to case and lets editor_kind pick the editor from the field's type and the presence of
 * drop-down values. column_setup does the same matching for one grid column, where only the first
 * matching row counts. The remaining functions work on names or captions alone and share no state.
 */
#include "app/data/DisplayedFields.h"

#include "platform/db/Dataset.h"

#include <utility>

namespace DisplayedFields {

namespace {

// Blanks and control characters, as the settings texts may carry them at either end.
QString trim_blanks(const QString &text)
{
    // Every code at or below 0x20 counts as a blank, so tabs, CR and LF go too: "\t Gage \r" gives
    // "Gage", and an all-blank text gives "".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QStringList lines_of(const QString &text)
{
    QString normal = text;
    // CRLF is turned into a single LF before lone CRs are, so "a\r\nb" is two lines, not three
    // with an empty one between.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // Every trailing empty line goes, not just one; empty lines in the middle stay. An empty text
    // gives [""] from split and so an empty list.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // a final line break adds no value
    return lines;
}

// Returns the first match in list order, as a pointer into `fields`, valid only while that list
// lives unchanged.
const FieldInfo *find_field(const QList<FieldInfo> &fields, const QString &name)
{
    for (const FieldInfo &field : fields)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

}  // namespace

QStringList split_text(const QString &text, QChar separator)
{
    constexpr int maxParts = 10;
    QStringList parts;
    qsizetype start = 0;
    while (parts.size() < maxParts) {
        const qsizetype at = text.indexOf(separator, start);
        // Once nine parts are made, the tenth ends at the next separator and the rest of the text
        // is dropped. Trace "a,": "a" is taken, start moves to 2, no separator follows, and mid(2,
        // 0) adds the empty last part.
        if (at < 0 || parts.size() == maxParts - 1) {
            const qsizetype end = at < 0 ? text.size() : at;
            parts << trim_blanks(text.mid(start, end - start));
            break;
        }
        parts << trim_blanks(text.mid(start, at - start));
        start = at + 1;
    }
    return parts;
}

QList<Setting> read_settings(Dataset &settings)
{
    QList<Setting> rows;
    // An inactive dataset gives an empty list, not an error.
    if (!settings.isActive())
        return rows;
    const Field fieldName = settings.findField(QStringLiteral("fieldname"));
    const Field heading = settings.findField(QStringLiteral("heading"));
    const Field listItems = settings.findField(QStringLiteral("ListItems"));
    Dataset::UpdateGuard guard(&settings, true);
    settings.first();
    // The loop runs recordCount() times, stepping with next() after each row, starting from
    // first().
    for (int i = 0; i < settings.recordCount(); ++i, settings.next()) {
        Setting row;
        // A missing column leaves its value empty on every row instead of failing.
        row.fieldName = fieldName.isValid() ? fieldName.asString() : QString();
        row.heading = heading.isValid() ? heading.asString() : QString();
        if (listItems.isValid())
            row.listItems = lines_of(listItems.asString());
        rows << row;
    }
    return rows;
}

QList<FieldInfo> fields_of(Dataset &dataset)
{
    QList<FieldInfo> fields;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        fields << FieldInfo{dataset.fieldName(i), dataset.fieldType(i), dataset.fieldSize(i)};
    return fields;
}

bool is_memo_field(const FieldInfo &field)
{
    // A size of 0 or below counts as no declared length, so 255 is an ordinary text and 256 a
    // memo.
    return field.type == Field::Text && (field.size <= 0 || field.size > 255);
}

EditorRow::Kind editor_kind(const FieldInfo &field, bool hasListItems)
{
    EditorRow::Kind kind = EditorRow::Text;
    switch (field.type) {
    case Field::Integer: kind = EditorRow::Integer; break;
    case Field::Boolean: kind = EditorRow::Boolean; break;
    case Field::Float: kind = EditorRow::Float; break;
    case Field::DateTime: kind = EditorRow::Date; break;
    case Field::Text: kind = is_memo_field(field) ? EditorRow::Memo : EditorRow::Text; break;
    // Any other field type keeps the Text editor.
    default: break;
    }
    // Drop-down values replace a memo editor too; only a boolean keeps its check box.
    if (hasListItems && kind != EditorRow::Boolean)
        kind = EditorRow::Values;
    return kind;
}

EditorRows build_editor_rows(const QList<Setting> &settings, const QList<FieldInfo> &fields,
                             const std::function<void(const QString &fieldName)> &missing)
{
    EditorRows rows;
    for (const Setting &setting : settings) {
        // An empty field name never matches and is reported to `missing` as "".
        const FieldInfo *field = setting.fieldName.isEmpty() ? nullptr : find_field(fields, setting.fieldName);
        if (!field) {
            if (missing)
                missing(setting.fieldName);
            continue;
        }
        EditorRow row;
        row.caption = setting.heading;
        row.fieldName = setting.fieldName;
        row.kind = editor_kind(*field, !setting.listItems.isEmpty());
        if (row.kind == EditorRow::Values)
            row.values = setting.listItems;
        // Only a text field in a plain text row gets a limit, for example 50 for a 50-character
        // field; memo, drop-down and other-type rows get none.
        if (row.kind == EditorRow::Text && field->type == Field::Text)
            row.maxLength = field->size;
        rows << row;
    }
    return rows;
}

QString calibration_field_caption(const QString &fieldName)
{
    static const std::pair<const char *, const char *> captions[] = {
        {"calibration_id", "Calibration No."}, {"gage_id", "Gage No."}, {"calibrationdate", "Calibration Date"},
        {"NumUses", "Uses"}};
    for (const auto &[field, caption] : captions)
        if (fieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return QLatin1String(caption);
    return QString();
}

ColumnSetup column_setup(const FieldInfo &field, const QList<Setting> &settings)
{
    ColumnSetup setup;
    for (const Setting &setting : settings) {
        if (setting.fieldName.compare(field.name, Qt::CaseInsensitive) != 0)
            continue;
        setup.found = true;
        setup.caption = setting.heading;
        const QString upper = field.name.toUpper();
        // Both tests must hold: a long-text field named NOTES gets no memo editor, nor does a
        // short field named MEMO1.
        setup.memoEditor = is_memo_field(field)
            && (upper.contains(QLatin1String("MEMO")) || upper.contains(QLatin1String("HYPERLINK")));
        if (!setting.listItems.isEmpty()) {
            setup.listItems = setting.listItems;
            setup.memoEditor = false;
        }
        break;   // the first matching row counts
    }
    return setup;
}

bool is_status_column(const QString &fieldName)
{
    const QString upper = fieldName.toUpper();
    // "gage_icon" passes through the substring test, "CheckedOut" by equality, but "checkedout_by"
    // fails both.
    return upper.contains(QLatin1String("_ICON")) || upper == QLatin1String("CHECKEDOUT");
}

QList<StatusItem> status_items(const QStringList &statusCaptions)
{
    QList<StatusItem> items{StatusItem{}};
    // Only the first ten captions are looked at. A caption without a comma adds nothing but keeps
    // its place, so ["0, Active", "x", "2, Lost"] gives the empty item, then 0 "Active" and 2
    // "Lost".
    for (int n = 0; n < statusCaptions.size() && n < 10; ++n) {
        if (!statusCaptions.at(n).contains(QLatin1Char(',')))
            continue;
        const QStringList parts = split_text(statusCaptions.at(n));
        items << StatusItem{n, parts.value(1)};
    }
    return items;
}

}  // namespace DisplayedFields
