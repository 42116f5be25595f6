#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariantList>
#include <QVector>

// The rows of a query on MariaDB through ODBC, with every text read exactly.
//
// MariaDB's ODBC driver (3.1) reports the length of a text fetched as UTF-16 (how Qt's ODBC driver fetches texts)
// one code unit short for each character whose code unit ends in the byte D8-DB (Ø, Ù, Ú, Û, ǘ, Ә, ...) and is not
// the last: it counts such a unit as the first half of a surrogate pair. Qt believes that length, so such texts came
// back cut short (a text in pieces larger than the buffer loses its tail in the driver itself). The driver's UTF-8
// form of a text has the right length, so texts are read here as UTF-8 bytes; every other value still comes from
// Qt's driver. Forward only; wraps a query that has been executed.
class OdbcTextResult : public QSqlResult
{
public:
    explicit OdbcTextResult(QSqlQuery &&query);

    // The connection's results come as UTF-8 (MariaDB's character_set_results), so this reading applies.
    static bool resultsAreUtf8(const QString &characterSet);

protected:
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool reset(const QString &) override { return false; }
    bool fetch(int index) override;
    bool fetchFirst() override;
    bool fetchNext() override;
    bool fetchLast() override { return false; }
    int size() override { return query_.size(); }
    int numRowsAffected() override { return query_.numRowsAffected(); }
    QSqlRecord record() const override { return record_; }
    QVariant lastInsertId() const override { return query_.lastInsertId(); }
    QVariant handle() const override;

private:
    QSqlQuery query_;
    QSqlRecord record_;
    QVector<bool> isText_;
    QVariantList row_;

    void readRow();
};
