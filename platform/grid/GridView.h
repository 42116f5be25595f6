#pragma once

#include "platform/grid/GridColumn.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class ColumnChooser;
class FilterBox;
class FilterHeader;
class GridProxyModel;
class GridTreeView;
class GroupByBox;
class IniFile;
class QAbstractItemModel;
class QTreeView;

// A grid over any table model: a filter row under the header, a filter box, sorting by several columns, grouping
// with a group-by box, a column chooser, cell editing that can be switched off, several selected rows, per-column
// hooks and editors, layouts stored in INI files, and three colour themes.
//
// The model contract: every column of the source model is one field. headerData(column, Qt::Horizontal, role)
// gives the field name for FieldNameRole (Qt::UserRole; when empty, the DisplayRole text is the name), the
// caption for Qt::DisplayRole, and optionally the QMetaType id of the field's values for FieldTypeRole
// (Qt::UserRole + 1) — numbers and dates then filter and sort as such even when the model hands out text.
// Cells give their value for Qt::EditRole and their text for Qt::DisplayRole. Rows are always named by their row in
// the source model ("source row"); columns by their grid column, which is the source column for bound columns,
// followed by the unbound columns in the order they were added.
class GridView : public QWidget
{
    Q_OBJECT
    // Code that finds the grid by name only (the permissions) switches editing through this property.
    Q_PROPERTY(bool editing READ isEditingEnabled WRITE setEditingEnabled)
    // ... and makes it read-only, where the user may not change its rows.
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    // Rows added and deleted in the grid itself (Insert, Ctrl+Del): the grid asks, its owner does the work.
    Q_PROPERTY(bool appending READ isAppendingEnabled WRITE setAppendingEnabled)
    Q_PROPERTY(bool inserting READ isInsertingEnabled WRITE setInsertingEnabled)
    Q_PROPERTY(bool deleting READ isDeletingEnabled WRITE setDeletingEnabled)

public:
    static constexpr int FieldNameRole = Qt::UserRole;
    static constexpr int FieldTypeRole = Qt::UserRole + 1;
    // The QMetaType id of the values the field stores, given by the source model's header: number and date
    // columns then get the input rules of their kind (InputRules.h) and tell a value that does not fit.
    static constexpr int EditorTypeRole = Qt::UserRole + 2;
    // How every grid says that a typed value did not fit its field; the application sets its own message
    // dialog here once. Without one, the platform's plain message box.
    using RefusedValueMessage = std::function<void(const QString &title, const QString &text)>;
    static void setRefusedValueMessage(RefusedValueMessage message);
    enum class FilterBoxMode { Never, WhenFiltered, Always };

    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    QTreeView *treeView() const;
    FilterHeader *header() const { return m_header; }
    GroupByBox *groupByBox() const { return m_groupBox; }
    FilterBox *filterBox() const { return m_filterBox; }

    // Columns
    int columnCount() const;
    int columnOfField(const QString &name) const;   // without regard to case; -1 when absent
    QString fieldName(int column) const;
    QString columnCaption(int column) const;
    void setColumnCaption(int column, const QString &caption);
    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int columnPosition(int column) const;   // place on screen, 0 = leftmost
    void moveColumn(int column, int position);
    QList<int> columnsInViewOrder() const;
    int addUnboundColumn(const QString &name, const QString &caption);   // appended; read-only; lives on hooks
    void setColumnReadOnly(int column, bool readOnly);

    // Per-column hooks and editors
    void setDisplayTextHook(int column, GridDisplayTextHook hook);
    void setContentStyleHook(int column, GridContentStyleHook hook);
    void setImageItems(int column, const QList<GridImageItem> &items);   // empty list: a plain column again
    void setListItems(int column, const QStringList &items);
    void setMemoEditor(int column, bool on);
    void setColumnAlignment(int column, Qt::Alignment alignment);   // of the cells' text
    const GridColumn &gridColumn(int column) const;
    QString cellText(int sourceRow, int column) const;   // as shown, hooks applied

    // Filtering
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    void setColumnFilter(int column, const QString &text);   // as typed in the filter row
    QString columnFilter(int column) const;
    void clearFilter();                                      // every column's filter, the filter row's texts too
    bool isFiltered() const;
    QString filterText() const;                              // the filter box text
    void setFilterBoxMode(FilterBoxMode mode);
    FilterBoxMode filterBoxMode() const { return m_filterBoxMode; }
    bool isFilterBoxShown() const;
    void toggleFilterBox();   // "Filter Query": always shown becomes never shown, any other mode always shown

    // Sorting
    void sortByColumn(int column, Qt::SortOrder order, bool addToSorting = false);
    void clearSorting();   // grouped columns keep their order
    QList<QPair<int, Qt::SortOrder>> sortColumns() const;   // not counting grouped columns

    // Grouping
    void groupByColumn(int column, int level = -1);   // -1: innermost
    void ungroupColumn(int column);
    void clearGrouping();   // the group-by box stays as it is
    QList<QPair<int, Qt::SortOrder>> groupColumns() const;
    // Both at once (a layout restore arranges the rows once); a column in both lists counts as grouped.
    void setSortingAndGrouping(const QList<QPair<int, Qt::SortOrder>> &sorting, const QList<QPair<int, Qt::SortOrder>> &grouping);
    void setGroupByBoxVisible(bool visible);
    bool isGroupByBoxVisible() const;
    void setGroupingEnabled(bool enabled);   // off: no group-by box, no grouping commands
    bool isGroupingEnabled() const { return m_groupingEnabled; }
    void expandAllGroups();

    // Editing and selection
    void setEditingEnabled(bool enabled);   // off: an open editor commits and closes, no editor opens
    bool isEditingEnabled() const;
    // Read-only: the user may not change the rows. Editing goes off and stays off (switching it on is ignored) until
    // the grid is writable again, and the cells stand on the window's colour, as a locked editor row does, instead
    // of the editing white. Writable again, the cells look as before and editing stays as it is: the grid's own
    // commands switch it on.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void commitEdit();   // an open cell editor hands its value to the model and closes; editing stays as it is
    // Focuses the row and opens the cell's editor, as a typing user expects after adding a row; false when editing
    // is off or the cell cannot be edited.
    bool editCell(int sourceRow, int column);
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    // Row commands of the grid: Insert asks for a new row at the focused one (inserting on), Ctrl+Del for the focused
    // row's deletion (deleting on); a navigator's append asks for one at the end (appending on). Each only emits
    // rowInsertRequested / rowDeleteRequested: the owner of the data asks the user and changes it.
    void setAppendingEnabled(bool on) { m_appending = on; }
    bool isAppendingEnabled() const { return m_appending; }
    void setInsertingEnabled(bool on) { m_inserting = on; }
    bool isInsertingEnabled() const { return m_inserting; }
    void setDeletingEnabled(bool on) { m_deleting = on; }
    bool isDeletingEnabled() const { return m_deleting; }
    bool requestInsertRow();   // false (nothing emitted) when the option is off
    bool requestAppendRow();
    bool requestDeleteRow();
    QList<int> selectedSourceRows() const;   // in view order
    int focusedSourceRow() const;            // -1 when none
    void setFocusedSourceRow(int sourceRow, bool select = true);
    bool focusPrior();   // the navigator's Prior and Next: false when already at the end
    bool focusNext();
    void clearSelection();
    void selectSourceRow(int sourceRow);   // adds the row to the selection (in single selection: replaces it)
    // The field that names a record. When set, the focused and selected records are kept by it across a reload of
    // the model (rows re-read, added or gone), not by their row numbers; also across a model that is empty for a
    // moment (a dataset closed and opened again).
    void setKeyField(const QString &name) { m_keyField = name; }
    QString keyField() const { return m_keyField; }

    // The rows that pass the filter, in view order, as source rows (report datasets walk these).
    const std::vector<int> &visibleSourceRows() const;
    int visibleRowCount() const;

    // Layouts and themes
    // Rewrites the view's sections of `ini` (not the file: the caller saves) with every column by field name.
    void storeLayout(IniFile &ini, const QString &viewName, bool withFilter) const;
    // Applies what `ini` holds for columns that exist; creates and deletes no column.
    void restoreLayout(const IniFile &ini, const QString &viewName, bool withFilter);
    void setTheme(int theme);   // GridTheme index; outside 0..2 nothing changes
    int theme() const { return m_theme; }

    ColumnChooser *columnChooser();
    void showColumnChooser();

    // The commands the user starts in the grid itself - a header click ("GridHeaderClick"), an item of the header's
    // menu ("GridHeaderMenu"), the group-by box ("GridGroupByBox"), the filter row ("GridFilterRow") and the filter
    // box's clear button ("GridFilterBox") - ask the gate first, by those names; false stops the command. The owner
    // of the data stores what was typed there. Without a gate they go on.
    void setCommandGate(std::function<bool(const QString &command)> gate) { m_gate = std::move(gate); }
    bool hasCommandGate() const { return bool(m_gate); }

signals:
    void cellClicked(int sourceRow, int column, Qt::MouseButton button);
    void cellDoubleClicked(int sourceRow, int column);
    void focusedRowChanged(int sourceRow);
    void selectionChanged();
    void filterChanged();
    void sortingChanged();
    void groupingChanged();
    void columnsChanged();
    void editingChanged(bool enabled);   // whoever switched it: a command, the permissions, a layout
    void rowInsertRequested(bool append);
    void rowDeleteRequested(int sourceRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static RefusedValueMessage refusedValueMessage();
    void connectParts();
    bool focusStep(int step);
    void headerClicked(int column, Qt::KeyboardModifiers modifiers);
    void showHeaderMenu(const QPoint &pos);
    void saveViewState();
    void handOverBeforeReset();
    void restoreViewState();
    void reselect();
    int keySourceColumn() const;   // -1 without a key field
    QVariant keyOfRow(int sourceRow, int sourceColumn) const;
    void noteSelectedKeys();
    void rowsFromKeys();
    void refreshDecorations();
    void updateFilterBox();
    void changeColumn(int column, const std::function<void(GridColumn &)> &change);
    bool passGate(const char *command) const { return !m_gate || m_gate(QLatin1String(command)); }

    GridProxyModel *m_proxy;
    GridTreeView *m_tree;
    FilterHeader *m_header;
    GroupByBox *m_groupBox;
    FilterBox *m_filterBox;
    QPointer<ColumnChooser> m_chooser;
    FilterBoxMode m_filterBoxMode = FilterBoxMode::WhenFiltered;
    bool m_groupBoxVisible = true;
    bool m_groupingEnabled = true;
    int m_theme = -1;
    bool m_appending = false, m_inserting = false, m_deleting = false;
    bool m_readOnly = false;
    QHash<QString, int> m_hiddenWidths;   // by field name
    std::function<bool(const QString &)> m_gate;

    // Kept across a rearrangement of the rows.
    int m_savedFocus = -1;
    QList<int> m_savedSelection;
    QString m_keyField;
    QVariant m_savedFocusKey;
    QVariantList m_savedSelectionKeys;
    bool m_restorePending = false;   // saved while the model was about to empty: wait for its rows
    bool m_inReset = false;
    QVariant m_focusKey;             // the keys of the records selected now (noted as they are selected)
    QVariantList m_selectionKeys;
    QStringList m_savedNames;
    QList<int> m_savedPositions, m_savedWidths;
    QList<bool> m_savedHidden;
};
