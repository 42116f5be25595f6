/*
 * Extends the header with a row of line edits, one per model column, placed in a bottom viewport
 * margin under the sections. createEditors matches their count to the model's columns, and
 * updateGeometries and placeEditors size that margin and lay each editor under its section. Sort
 * arrows come from m_indicators through initStyleOptionForIndex, so several columns can show one
 * at once. The mouse handlers record the press's section, position and modifiers; a vertical move
 * out of the header cancels the header's own section move and starts a QDrag carrying the column's
 * logical index.
 */
#include "platform/grid/FilterHeader.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace {
// The filter row keeps its own colour under every theme.
const char *kFilterRowStyle = "QLineEdit { background-color: rgb(255, 245, 190); border: 1px solid rgb(200, 190, 140); }";
}

FilterHeader::FilterHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::placeEditors);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::placeEditors);
    // Both a change in section count and a model reset (connected in setModel) rebuild the
    // editors, so their count follows columnCount.
    connect(this, &QHeaderView::sectionCountChanged, this, &FilterHeader::createEditors);
    // The plain header tells a click only after a press and release on the same section without a move or a
    // resize; the modifiers are those of the press.
    connect(this, &QHeaderView::sectionClicked, this, [this](int section) {
        if (!m_ignoreRelease)
            emit sectionClickedWith(section, m_pressModifiers);
    });
}

void FilterHeader::setModel(QAbstractItemModel *model)
{
    QHeaderView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &FilterHeader::createEditors, Qt::UniqueConnection);
    createEditors();
}

void FilterHeader::createEditors()
{
    const int count = model() ? model()->columnCount() : 0;
    // Surplus editors go from the end, so the remaining ones keep the column index their lambda
    // captured; editors are indexed by logical column.
    while (m_editors.size() > count)
        delete m_editors.takeLast();
    while (m_editors.size() < count) {
        auto *edit = new QLineEdit(this);
        edit->setStyleSheet(QString::fromLatin1(kFilterRowStyle));
        edit->setPlaceholderText(QString());
        const int column = int(m_editors.size());
        // textEdited fires only for user edits, not for setText, which is why setFilterText raises
        // no filterEdited.
        connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &text) { emit filterEdited(column, text); });
        m_editors.append(edit);
    }
    updateGeometries();
}

int FilterHeader::editorHeight() const
{
    // Every editor has the same style, so the first one's height stands for all; 0 when the model
    // has no columns.
    return m_editors.isEmpty() ? 0 : m_editors.first()->sizeHint().height();
}

QSize FilterHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Adding the editor height makes the owning view reserve room for the filter row.
    if (m_filterRowVisible)
        s.setHeight(s.height() + editorHeight());
    return s;
}

// The sections paint above a bottom margin that holds the editors.
void FilterHeader::updateGeometries()
{
    // The bottom margin is the space the editors occupy; 0 when the row is hidden, so the header
    // shrinks back to its sections.
    setViewportMargins(0, 0, 0, m_filterRowVisible ? editorHeight() : 0);
    QHeaderView::updateGeometries();
    placeEditors();
}

void FilterHeader::placeEditors()
{
    // The plain header's height is the top of the editors, so they sit just under the sections;
    // sectionViewportPosition and sectionSize follow resizes, moves and sideways scrolling.
    const int top = QHeaderView::sizeHint().height();
    for (int i = 0; i < m_editors.size(); ++i) {
        QLineEdit *edit = m_editors[i];
        // A hidden section hides its editor too; the index is logical, matching isSectionHidden.
        const bool shown = m_filterRowVisible && !isSectionHidden(i);
        if (shown) {
            edit->setGeometry(sectionViewportPosition(i), top, sectionSize(i), editorHeight());
            edit->show();
        } else {
            edit->hide();
        }
    }
}

void FilterHeader::setFilterRowVisible(bool visible)
{
    m_filterRowVisible = visible;
    updateGeometries();
    // The owning view lays out its viewport below the header, so tell it the height changed.
    if (parentWidget())
        QApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

void FilterHeader::setFilterText(int logicalIndex, const QString &text)
{
    if (QLineEdit *edit = filterEditor(logicalIndex))
        edit->setText(text);
}

QString FilterHeader::filterText(int logicalIndex) const
{
    QLineEdit *edit = filterEditor(logicalIndex);
    return edit ? edit->text() : QString();
}

QLineEdit *FilterHeader::filterEditor(int logicalIndex) const
{
    // Out-of-range indexes give nullptr, which setFilterText ignores and filterText turns into an
    // empty text.
    return logicalIndex >= 0 && logicalIndex < m_editors.size() ? m_editors[logicalIndex] : nullptr;
}

void FilterHeader::setSortIndicators(const QHash<int, Qt::SortOrder> &indicators)
{
    m_indicators = indicators;
    viewport()->update();
}

void FilterHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    const auto found = m_indicators.constFind(logicalIndex);
    // A column without an entry gets its arrow cleared, whatever the base class set.
    if (found == m_indicators.constEnd())
        option->sortIndicator = QStyleOptionHeader::None;
    else
        option->sortIndicator = *found == Qt::AscendingOrder ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    // Only a left press records a section; -1 means no column drag can start from this press.
    m_pressedSection = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
    m_pressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void FilterHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Outside means more than the start-drag distance above or below the header; horizontal moves
    // stay with the base class.
    const bool outside = pos.y() < -QApplication::startDragDistance() || pos.y() > height() + QApplication::startDragDistance();
    if (m_pressedSection < 0 || !(event->buttons() & Qt::LeftButton) || !outside) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    // Leaving the header vertically turns a section move into a drag of the column: the header's own move is
    // ended where it started, so the column stays in place.
    const int section = m_pressedSection;
    m_pressedSection = -1;
    // The synthetic move back to the press point, still holding the left button, brings the
    // header's own move back to its start; the synthetic release then ends it. m_ignoreRelease
    // stops that release from being reported as sectionClickedWith.
    QMouseEvent back(QEvent::MouseMove, m_pressPos, mapToGlobal(m_pressPos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QHeaderView::mouseMoveEvent(&back);
    QMouseEvent release(QEvent::MouseButtonRelease, m_pressPos, mapToGlobal(m_pressPos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    m_ignoreRelease = true;
    QHeaderView::mouseReleaseEvent(&release);
    m_ignoreRelease = false;
    auto *mime = new QMimeData;
    // The payload is the logical section as decimal text, e.g. section 3 as "3".
    mime->setData(QString::fromLatin1(ColumnMimeType), QByteArray::number(section));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag image covers only the section itself, at the plain header height, without the
    // filter editor under it.
    drag->setPixmap(grab(QRect(sectionViewportPosition(section), 0, sectionSize(section), QHeaderView::sizeHint().height())));
    drag->exec(Qt::MoveAction);
}

void FilterHeader::mouseReleaseEvent(QMouseEvent *event)
{

    // Clearing the pressed section means a later move cannot start a drag until the next left
    // press.
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}
