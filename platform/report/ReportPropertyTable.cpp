/*
 * Shows the properties of the first selected item as a two-column table of labels and editor
 * widgets, and writes edits back through set_design_property. showItems stores the names, and
 * refresh queues a rebuild on the event loop with a zero-delay timer. Several calls before the
 * loop runs therefore become one rebuild, and the editor whose signal caused a commit is not
 * deleted while that signal is still running. Each editor's signal calls commit with its row
 * index. commit passes the whole selection to set_design_property, shows any error, emits renamed
 * after a Name edit, and queues a refresh so the table shows the document's values again.
 */
#include "platform/report/ReportPropertyTable.h"

#include "platform/report/ReportDesignDocument.h"
#include "platform/system/MessageSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>

// Column 0 holds read-only labels sized to their text and column 1 stretches for the editors.
// Selection and item editing are off because values change only through the cell widgets.
ReportPropertyTable::ReportPropertyTable(ReportDesignDocument *document, QWidget *parent)
    : QTableWidget(parent), document_(document)
{
    setObjectName(QStringLiteral("PropertyTable"));
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(26);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setAlternatingRowColors(true);
}

void ReportPropertyTable::showItems(const QStringList &names)
{
    names_ = names;
    refresh();
}

void ReportPropertyTable::refresh()
{
    // The editor whose signal runs the edit must outlive it: the rows are made again afterwards.
    if (refreshQueued_)
        return;
    // The flag is set before the timer starts and cleared first thing in the callback, so a
    // refresh asked for before the callback runs returns early, while one asked for during or
    // after the rebuild queues a new one.
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        // Values are read for the first name only, while commit passes every name in names_;
        // names_.value(0) gives an empty string when the list is empty.
        const QString first = names_.value(0);
        properties_ = design_properties(*document_, first);
        // clearContents deletes the previous label items and cell widgets before the rows are
        // rebuilt from the fresh property list.
        clearContents();
        setRowCount(int(properties_.size()));
        for (int row = 0; row < properties_.size(); ++row) {
            auto *label = new QTableWidgetItem(properties_[row].label);
            label->setFlags(Qt::ItemIsEnabled);
            setItem(row, 0, label);
            setCellWidget(row, 1, makeEditor(row, properties_[row], design_property_value(*document_, first, properties_[row])));
        }
    });
}

QWidget *ReportPropertyTable::editor(const QString &label) const
{
    // Bounded by both the property list and the row count, so the lookup never reads past either;
    // the first row with a matching label wins, and null means no such row.
    for (int row = 0; row < properties_.size() && row < rowCount(); ++row)
        if (properties_[row].label == label)
            return cellWidget(row, 1);
    return nullptr;
}

QWidget *ReportPropertyTable::makeEditor(int row, const DesignProperty &p, const QVariant &value)
{
    QWidget *widget = nullptr;
    // Each editor is filled with its value before its signal is connected, so filling it never
    // triggers a commit. Each lambda captures the row index, so commit reads the property from
    // properties_ at the time of the edit.
    switch (p.editor) {
    case DesignProperty::Number:
    case DesignProperty::BandHeight:
    case DesignProperty::FontSize: {
        auto *spin = new QDoubleSpinBox;
        // Font sizes run from 1 to 100000 with one decimal; other numbers run from -100000 to
        // 100000 with two decimals.
        spin->setRange(p.editor == DesignProperty::FontSize ? 1 : -100000, 100000);
        spin->setDecimals(p.editor == DesignProperty::FontSize ? 1 : 2);
        spin->setValue(value.toDouble());
        // With keyboard tracking off, valueChanged fires when typing ends or an arrow steps, not
        // at every keystroke, so a typed number commits once.
        spin->setKeyboardTracking(false);
        spin->setFrame(false);
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, row](double v) { commit(row, v); });
        widget = spin;
        break;
    }
    case DesignProperty::Flag:
    case DesignProperty::Bit: {
        auto *box = new QCheckBox;
        box->setChecked(value.toBool());
        connect(box, &QCheckBox::toggled, this, [this, row](bool on) { commit(row, on); });
        widget = box;
        break;
    }
    case DesignProperty::Choice:
    case DesignProperty::Orientation: {
        auto *combo = new QComboBox;
        combo->addItems(p.choices);
        // raw is the attribute text exactly as written in the first selected item's node, or empty
        // when no node has that name.
        const QString raw = document_->node(names_.value(0)) ? document_->node(names_.value(0))->attribute(p.attribute) : QString();
        if (value.toInt() < 0)   // a value of the file the list does not know: shown as written
            combo->addItem(raw);
        // A negative value means the written text matched none of the choices: raw is added as an
        // extra last item and selected. With three choices and a value of -1, item 3 shows the raw
        // text.
        combo->setCurrentIndex(value.toInt() < 0 ? combo->count() - 1 : value.toInt());
        connect(combo, &QComboBox::activated, this, [this, row, combo](int index) {
            // An index below the size of the property's values list, or any Orientation index, is
            // committed as an int; any other item, such as the appended raw one, is committed as
            // its text.
            commit(row, index < properties_[row].values.size() || properties_[row].editor == DesignProperty::Orientation
                            ? QVariant(index)
                            : QVariant(combo->itemText(index)));
        });
        widget = combo;
        break;
    }
    case DesignProperty::DataSet: {
        auto *combo = new QComboBox;
        combo->setEditable(true);
        // The empty first entry lets the data set be cleared, and the editable field lets a name
        // not in dataSets_ be typed.
        combo->addItem(QString());
        combo->addItems(dataSets_);
        combo->setCurrentText(value.toString());
        connect(combo, &QComboBox::activated, this, [this, row, combo] { commit(row, combo->currentText()); });
        widget = combo;
        break;
    }
    default: {
        auto *edit = new QLineEdit(value.toString());
        edit->setFrame(false);
        edit->setCursorPosition(0);   // the start of a long text, not its end
        edit->setToolTip(value.toString());
        if (p.editor == DesignProperty::Color) {
            edit->setPlaceholderText(QStringLiteral("none"));
            const QColor color(value.toString());
            // A colour text that QColor accepts is shown as a 14-pixel swatch on the field's left
            // border; any other text gets no swatch.
            if (color.isValid())
                edit->setStyleSheet(QStringLiteral("QLineEdit { border-left: 14px solid %1; padding-left: 4px; }").arg(color.name()));
        }
        // The text at build time is captured as old, so leaving the field without changing it
        // commits nothing; editingFinished fires on Return and on losing focus.
        connect(edit, &QLineEdit::editingFinished, this, [this, row, edit, old = value.toString()] {
            if (edit->text() != old)
                commit(row, edit->text());
        });
        widget = edit;
        break;
    }
    }
    // Editors are found by this name: a label "Font Size" gives "Property_FontSize".
    widget->setObjectName(QStringLiteral("Property_") + QString(p.label).remove(QLatin1Char(' ')));
    return widget;
}

void ReportPropertyTable::commit(int row, const QVariant &value)
{
    // A row index past the current list is ignored.
    if (row >= properties_.size())
        return;
    QString error;
    if (!set_design_property(*document_, names_, properties_[row], value, &error)) {
        // A rejected value is shown in a message; the refresh below still runs, so the editor goes
        // back to the stored value.
        seam::plainMessage(error, QStringLiteral("Report Designer"));
    } else if (properties_[row].editor == DesignProperty::Name && !names_.isEmpty()) {
        // After a rename the first name becomes the trimmed new name, so later commits and the
        // refresh address the renamed item; renamed carries the whole updated list.
        names_.first() = value.toString().trimmed();
        emit renamed(names_);
    }
    refresh();
}
