#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class Dataset;

// One column of a dataset's current record. A light handle: it stays usable while the dataset keeps its columns
// (until it is closed). An invalid Field (isValid() false) comes from Dataset::findField for a missing name.
class Field
{
public:
    // DateTime: a date with a time of day (DATETIME, TIMESTAMP); Date and Time: a plain date (DATE) or a time of day
    // (TIME) alone.
    enum Type { Unknown, Integer, Float, Text, Boolean, DateTime, Blob, Date, Time };

    Field() = default;
    Field(Dataset *dataset, int index) : dataset_(dataset), index_(index) {}

    bool isValid() const { return dataset_ && index_ >= 0; }
    int index() const { return index_; }
    Dataset *dataset() const { return dataset_; }
    QString name() const;
    Type type() const;
    bool isReadOnly() const;   // the key assigned by the database, and in-memory auto-increment fields
    int size() const;          // declared text length, 0 when none

    QVariant value() const;
    void setValue(const QVariant &value);   // the dataset must be in edit or insert state
    bool isNull() const;
    void clear();

    // The program's conversions. Booleans: -1 true, 0 false, any non-zero number or "true"/"yes" reads as true.
    // Dates: stored as "YYYY-MM-DD HH:MM:SS" text on SQLite, as date values elsewhere; read from either.
    QString asString() const;
    void setAsString(const QString &text);
    qint64 asInteger() const;
    void setAsInteger(qint64 value);
    double asFloat() const;
    void setAsFloat(double value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &value);

    // Conversions shared with the table model and the tests.
    static bool toBoolean(const QVariant &value);
    static QDateTime toDateTime(const QVariant &value);
    // A time of day from a time value, a date-time, "HH:MM[:SS]" or the locale's time format; invalid otherwise.
    static QTime toTime(const QVariant &value);
    static QString dateTimeText(const QDateTime &value);   // "YYYY-MM-DD HH:MM:SS"
    // The text a value of the type shows: dates in the locale's short format (time only when not midnight; a Date
    // without it, a Time the time alone),
    // booleans "True"/"False", numbers in the locale's way.
    static QString displayText(Type type, const QVariant &value);

private:
    Dataset *dataset_ = nullptr;
    int index_ = -1;
};
