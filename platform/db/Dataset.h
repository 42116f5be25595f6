#pragma once

#include "platform/db/Field.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>

class Connection;
class DataSource;
class RowCursor;

// Rows of a table, of a query, or held in memory, read whole at open (or the first ones: setFirstRead), with a
// current record and the editing states of the original platform's datasets. Field names match without regard to
// case.
//
// Posting writes only the changed columns of the current row, found by its key column and by the values those columns
// had when read, with bound values: when another user changed one of them or deleted the row meanwhile, the post is
// refused and the edit stays pending (see RowUpdate.h). An insert reads the new key back and then the whole row, so
// defaults of the database show at once; an update reads its row back too, so what the columns stored (rounded
// decimals, a date without its time) is what the next post of the row expects to find.
// A filter ("CheckedOut>0", "(a = 1) and not (b <> 'x')") and a master-detail link hide rows without reading again.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Table, Query, Memory };
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    // A column of an in-memory dataset.
    struct FieldDef
    {
        QString name;
        Field::Type type = Field::Text;
        int size = 0;
        bool autoIncrement = false;   // numbered 1, 2, … on insert, read-only
    };

    // A stable mark of one record; survives filtering, sorting by the master link and posting.
    struct Bookmark
    {
        qint64 id = -1;
        bool isValid() const { return id >= 0; }
        bool operator==(const Bookmark &) const = default;
    };

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // --- what it reads
    void setConnection(Connection *connection);
    Connection *connection() const;
    Kind kind() const;
    // A table: all its columns, ordered by the index fields ("gage_id;test_point").
    void setTableName(const QString &table);
    QString tableName() const;
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const;
    // A query: its text (Access dialect where the connection needs it) and bound values. A query is read-only unless
    // an update table is named; then posting writes to that table by its key.
    void setSql(const QString &sql, const QVariantList &values = {});
    QString sql() const;
    void setUpdateTable(const QString &table);
    // In memory: the columns; open() starts empty.
    void setFieldDefs(const QList<FieldDef> &defs);
    // The key column used to post (default: the table's primary key, else its first column ending in "id").
    void setKeyField(const QString &name);
    QString keyField() const;

    // --- opening
    void open();       // raises DbError; the connection must be open (not for Memory)
    void close();
    void refresh();    // reads again and keeps the current record where it still exists
    // Reads the records with these key values again from the table (or update table), in a few statements, and
    // applies the filter and master link once; a key whose row is gone from the database leaves the dataset, keys
    // the dataset does not hold are not added. The current record stays where it still is. For commands that change
    // many records by SQL: far cheaper than refresh() on a large table.
    void reloadRecords(const QVariantList &keys);
    // The next open() reads only the first `rows` rows and keeps its read open for the rest, when the rows come
    // straight from SQLite or from a result a server's driver holds whole (RowCursor::readsRestLater), and no filter
    // or master link is set (any other open reads whole; 0: whole, as always).
    // recordCount() is the count of all rows from the start. The rest is read as it is asked for: a row past those
    // read is read on up to it, and every call that needs all rows (finding, bookmarks, filter, editing, refresh, …)
    // reads the rest first; close() drops it unread. On the SQLite file the open read keeps other programs from
    // writing it: read the rest soon.
    void setFirstRead(int rows);
    void readRemaining();          // reads the rest now; nothing when every row is read
    bool hasUnreadRows() const;
    bool isActive() const;
    State state() const;
    bool isEditing() const;   // Edit or Insert

    // --- records (visible rows: after filter and master link)
    int recordCount() const;
    int recNo() const;      // 0-based position of the current record, -1 when empty
    bool isEmpty() const;
    bool bof() const;       // set by first() and by prior() at the first record
    bool eof() const;       // set by next() at the last record and when empty
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);   // posts a pending edit like any move

    // --- fields
    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;   // -1 when missing
    Field field(int index);
    Field findField(const QString &name);        // invalid Field when missing
    Field fieldByName(const QString &name);      // raises DbError "Field '<name>' not found" when missing
    Field::Type fieldType(int index) const;
    QString fieldName(int index) const;
    int fieldSize(int index) const;
    bool isFieldReadOnly(int index) const;
    // Values of visible rows, for the table model: row is a visible position.
    QVariant valueAt(int row, int column) const;
    QVariant currentValue(int column) const;
    void setCurrentValue(int column, const QVariant &value);   // raises DbError unless editing

    // --- editing
    void edit();
    void insert();      // a new record at the current position
    void append();      // a new record at the end
    void post();        // raises DbError; the edit stays pending on failure, nothing is lost
    void cancel();
    void remove();      // deletes the current record in the database and here
    bool isModified() const;
    // The values the pending edit of an existing record was based on, as read before it started; empty when not
    // editing one.
    QVariantList editOriginal() const;
    // Takes up an edit again after the rows were read anew (a connection opened again): the current record goes into
    // edit holding `values`, based on `original` - the values the edit was first based on, not those just read - so
    // that its post finds what another user changed meanwhile and is refused as it would have been without the new
    // read. Raises DbError as edit() does, or when the lists do not fit the record's columns.
    void resumeEdit(const QVariantList &original, const QVariantList &values);
    // Adds `by` to a whole-number field of the current record in the database itself (`col = col + by`), then shows
    // the value the database now holds; a pending edit is posted first. Counters change this way, never by posting
    // a count read earlier, so that two users counting at once both count. Raises DbError when the record is gone.
    void incrementField(const QString &name, qint64 by = 1);

    // --- finding
    // Fields separated by ";"; values one per field. Moves to the first matching visible record.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &mark) const;
    bool gotoBookmark(const Bookmark &mark);

    // --- filter and master link
    // An expression over fields: comparisons (= <> < > <= >=) of fields with numbers, 'texts' and NULL, joined with
    // and/or/not and parentheses; field names without regard to case, texts compared without regard to case.
    // Raises DbError for an expression it cannot read.
    void setFilter(const QString &expression);
    QString filter() const;
    void setFiltered(bool on);
    bool isFiltered() const;
    // Shows only rows whose detail fields equal the master's current master fields (both lists separated by ";").
    // New records get the master's values. Follows the master as it moves.
    void setMasterSource(DataSource *master, const QString &masterFields, const QString &detailFields);
    DataSource *masterSource() const;

    // --- pausing views during loops (the original's DisableControls/EnableControls)
    void disableControls();
    void enableControls();   // the last one tells every view to read again
    bool controlsDisabled() const;

    // Pauses views for its lifetime and returns to the record it started on unless told otherwise.
    class UpdateGuard
    {
    public:
        explicit UpdateGuard(Dataset *dataset, bool restorePosition = false);
        ~UpdateGuard();
        UpdateGuard(const UpdateGuard &) = delete;
        UpdateGuard &operator=(const UpdateGuard &) = delete;

    private:
        Dataset *dataset_;
        Bookmark mark_;
        bool restore_;
    };

signals:
    void opened();
    void closed();
    void rowsReset();                       // rows or columns changed as a whole (open, refresh, filter, master move)
    void currentChanged(int row);           // the current record moved
    void rowChanged(int row);               // values of a visible row changed
    void stateChanged(Dataset::State state);
    void beforePost();
    void afterPost();

private:
    struct Data;
    std::unique_ptr<Data> d;
    friend class Field;
    void applyView(qint64 keepId);
    void loadRows(int firstRows = 0);
    bool readRows(RowCursor &cursor, size_t upTo);
    void numberRows(size_t from);
    void holdAllRows();
    void readOnTo(int row, bool forView);
    void endUnreadRows(bool forView);
    void markCatalogBooleans(const QString &sql);
    void postUpdate();
    void postInsert();
    bool readRowBack(const QVariant &key, QVector<QVariant> &values);
    void masterMoved();
    void notifyReset();
    void notifyCurrent();
    void ensureBrowse();
    void reapplyFilter(const std::function<void()> &undo);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)
