#pragma once

#include <QString>

class Connection;

// Numbering of gages: the next serial number behind a fixed prefix ("Generate S/N" on the Edit Gage page) and the
// next suffix of a serial number (Copy to New Gage). The database is asked for the highest number in use, in the
// statement of its dialect (SqlDialect.h); the prefix pattern and the serial number are bound values. These
// routines ask nothing and show nothing: the page turns a result into its messages.
namespace SerialNumbers {

// Text of decimal digits only, small enough to count with: true and `number` set. An empty text is not a number,
// nor is one that does not fit (a suffix or tail too long to be counted is a bad one).
bool digits_value(const QString &text, qint64 *number);

// The prefix as the settings hold it with a final "~" read as one blank.
QString working_prefix(const QString &prefix);
// The number written with leading zeros up to `digits` characters (nothing added when it is as long already).
QString zero_padded(qint64 number, int digits);

struct Next
{
    enum Status { Ok, BadSerial };
    Status status = Ok;
    QString serial;      // Ok: the working prefix and the next number
    QString badTail;     // BadSerial: the offending last `digits` characters
    QString badGageId;   // BadSerial: the gage that holds them ("" when no single row was found)
};

// The next serial number behind `prefix`. With `digits` > 0 the highest tail of that many characters counts (tails
// compare as text); with 0 the trailing digits of every matching serial number count, whatever their width.
// Raises DbError when a query fails.
Next next_serial(Connection &connection, int dialect, const QString &prefix, int digits);

// Whether some gage already has exactly this serial number.
bool serial_in_use(Connection &connection, const QString &serial);

struct Suffix
{
    enum Status { None, Ok, BadSuffix };
    Status status = None;   // None: no suffix is stored for the serial number
    QString suffix;         // Ok: the greatest stored suffix plus one, zero-padded
    QString greatest;       // the greatest stored suffix as read
};

// The next suffix of a serial number: the greatest `suffix` stored with it (the database's maximum, so text
// suffixes compare as text) plus one, padded with zeros to `digits`.
Suffix next_suffix(Connection &connection, const QString &serial, int digits);

}  // namespace SerialNumbers
