/*
 * Turns a schema text into the statements that create it on SQLite or on MariaDB/MySQL, and lists
 * the columns of its tables. The text is first split into statements at semicolons outside quotes,
 * with "--" comments dropped. SQLite gets those statements unchanged. For the server, each
 * statement is tokenized and joined back, so that every quoted name is checked and requoted. A
 * CREATE TABLE also has each column's type mapped through mySqlColumnType and its AUTOINCREMENT
 * and COLLATE rewritten. tables() reuses the same split and tokenizer, and any malformed input
 * raises DbError.
 */
#include "platform/db/SchemaScript.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ini/ReadFile.h"

#include <QRegularExpression>

namespace SchemaScript {

namespace {

// One piece of a statement; its kind decides whether render() writes it back as it is or requoted.
struct Token
{
    enum Kind { Word, Name, Text, Number, Mark };   // Name: an identifier in double or back quotes
    Kind kind;
    QString text;   // Name: without its quotes; Text: with its single quotes, as written
};

// The statements of the text, split at semicolons outside quotes, with "--" comments removed.
QStringList splitStatements(const QString &text)
{
    QStringList out;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // Inside a quote every character is copied until the same quote character comes again. A
        // doubled quote closes and at once reopens, so 'it''s' stays in one piece.
        if (!quote.isNull()) {
            current += ch;
            if (ch == quote)
                quote = QChar();
            continue;
        }
        // The loop stops on the newline, and the continue then steps over it, so the whole comment
        // becomes one newline and the words on either side stay apart.
        if (ch == QLatin1Char('-') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('-')) {
            while (i < text.size() && text.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        // Empty pieces, as from ";;" or a trailing ";", are dropped.
        if (ch == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`'))
            quote = ch;
        current += ch;
    }
    if (!quote.isNull())
        throw DbError(QStringLiteral("The schema has a quote that is not closed: %1").arg(current.left(60)));
    // The last statement needs no closing semicolon.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// Splits one statement into tokens and skips the blanks between them; quotes must be closed or
// DbError is raised.
QList<Token> tokenize(const QString &statement)
{
    QList<Token> tokens;
    for (qsizetype i = 0; i < statement.size();) {
        const QChar ch = statement.at(i);
        if (ch.isSpace()) {
            ++i;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            qsizetype end = i + 1;
            // A quote is doubled inside a text ('it''s').
            while (end < statement.size()) {
                if (statement.at(end) == ch) {
                    // Only single-quoted text skips a doubled quote; in double or back quotes the
                    // first closing quote ends the name.
                    if (ch == QLatin1Char('\'') && end + 1 < statement.size() && statement.at(end + 1) == ch) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Reaching the end without a closing quote.
            if (end >= statement.size())
                throw DbError(QStringLiteral("The schema has a quote that is not closed: %1").arg(statement.left(60)));
            // Text keeps its quotes so that join writes it exactly as given, while a Name loses
            // them so render() can quote it the target's way.
            if (ch == QLatin1Char('\''))
                tokens.append({Token::Text, statement.mid(i, end + 1 - i)});
            else
                tokens.append({Token::Name, statement.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        // A minus sign straight before a digit belongs to the number (the schema writes DEFAULT -1).
        const bool negative = ch == QLatin1Char('-') && i + 1 < statement.size() && statement.at(i + 1).isDigit();
        // Digits and dots are taken together, so "1.5" and "-1" are each one Number token.
        if (ch.isDigit() || negative) {
            qsizetype end = i + 1;
            while (end < statement.size() && (statement.at(end).isDigit() || statement.at(end) == QLatin1Char('.')))
                ++end;
            tokens.append({Token::Number, statement.mid(i, end - i)});
            i = end;
            continue;
        }
        if (ch.isLetter() || ch == QLatin1Char('_')) {
            qsizetype end = i + 1;
            while (end < statement.size()
                   && (statement.at(end).isLetterOrNumber() || statement.at(end) == QLatin1Char('_')))
                ++end;
            tokens.append({Token::Word, statement.mid(i, end - i)});
            i = end;
            continue;
        }
        // Any other character is a Mark of its own, so a two-character operator becomes two Marks.
        tokens.append({Token::Mark, QString(ch)});
        ++i;
    }
    return tokens;
}

// Matches a Word token without regard to case, so "create" counts as CREATE.
bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isMark(const Token &t, char mark)
{
    return t.kind == Token::Mark && t.text == QLatin1Char(mark);
}

// Names go into the SQL unbound, so each must pass the connection's identifier check or the schema
// is refused.
QString checkedName(const QString &name)
{
    if (!Connection::isValidIdentifier(name))
        throw DbError(QStringLiteral("The schema names \"%1\", which is not a plain table or column name.").arg(name));
    return name;
}

// Only Name tokens change: back quotes for MySql, double quotes for any other target.
QString render(const Token &t, Target target)
{
    if (t.kind != Token::Name)
        return t.text;
    const QChar quote = target == Target::MySql ? QLatin1Char('`') : QLatin1Char('"');
    return quote + checkedName(t.text) + quote;
}

// Tokens joined as SQL: no blank before "," and ")", none after "(" or before "(" that follows a word.
QString join(const QList<Token> &tokens, Target target)
{
    QString out;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        // For CREATE TABLE t ( a VARCHAR ( 10 ) , b TEXT ) this gives "CREATE TABLE t (a
        // VARCHAR(10), b TEXT)". The "(" after t keeps its blank because the token before t is
        // TABLE, and a "(" after VALUES keeps one too.
        const bool tight = i == 0 || isMark(t, ',') || isMark(t, ')') || isMark(tokens.at(i - 1), '(')
            || (isMark(t, '(') && tokens.at(i - 1).kind == Token::Word && i >= 2 && !isWord(tokens.at(i - 2), "TABLE")
                && !isWord(tokens.at(i - 1), "VALUES"));
        if (!tight)
            out += QLatin1Char(' ');
        out += render(t, target);
    }
    return out;
}

// The parts of a list in parentheses, split at the commas of its own level; `open` is the index of its "(".
QList<QList<Token>> listItems(const QList<Token> &tokens, int open, int *close)
{
    // Starts with one empty item, so "()" gives a single empty item that callers must check.
    QList<QList<Token>> items(1);
    int depth = 0;
    for (int i = open + 1; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        // The depth keeps nested lists whole, so the comma of "DECIMAL(10,2)" does not split a
        // column.
        if (isMark(t, '(')) {
            ++depth;
        } else if (isMark(t, ')')) {
            // Post-decrement: a ")" seen at depth 0 is the one that closes the list, and its index
            // goes to *close.
            if (depth-- == 0) {
                *close = i;
                return items;
            }
        } else if (isMark(t, ',') && depth == 0) {
            items.append(QList<Token>());
            continue;
        }
        items.last().append(t);
    }
    throw DbError(QStringLiteral("The schema has a parenthesis that is not closed."));
}

bool isCreateTable(const QList<Token> &tokens)
{
    // More than three tokens, so callers can read index 3, where the column list's "(" must be.
    return tokens.size() > 3 && isWord(tokens.at(0), "CREATE") && isWord(tokens.at(1), "TABLE");
}

// The definition must not be empty; both callers rule that out first.
bool isTableConstraint(const QList<Token> &definition)
{
    const Token &first = definition.first();
    return isWord(first, "PRIMARY") || isWord(first, "UNIQUE") || isWord(first, "FOREIGN") || isWord(first, "CHECK")
        || isWord(first, "CONSTRAINT");
}

// A column definition for MariaDB/MySQL: its type mapped, AUTOINCREMENT spelt the server's way, COLLATE NOCASE left
// to the database's collation.
QList<Token> mySqlColumn(const QList<Token> &definition)
{
    // The column's name is kept as it is.
    QList<Token> out{definition.first()};
    int i = 1;
    // A type is mapped only when the second token is a Word; a column without one keeps the rest
    // of its definition unmapped.
    if (i < definition.size() && definition.at(i).kind == Token::Word) {
        QString declared = definition.at(i++).text;
        // The size is gathered as one text, so the tokens VARCHAR ( 10 ) become "VARCHAR(10)" and
        // DECIMAL ( 10 , 2 ) becomes "DECIMAL(10,2)".
        if (i < definition.size() && isMark(definition.at(i), '(')) {
            while (i < definition.size() && !isMark(definition.at(i), ')'))
                declared += definition.at(i++).text;
            if (i < definition.size())
                declared += definition.at(i++).text;
        }
        QString why;
        const QString type = mySqlColumnType(declared, &why);
        // An empty type means the declared type has no server form, and the reason is passed on.
        if (type.isEmpty())
            throw DbError(QStringLiteral("Column %1: %2").arg(definition.first().text, why));
        out.append({Token::Word, type});
    }
    for (; i < definition.size(); ++i) {
        const Token &t = definition.at(i);
        // NOCASE is dropped, so the column takes the database's own collation; any other COLLATE
        // is refused.
        if (isWord(t, "COLLATE") && i + 1 < definition.size() && isWord(definition.at(i + 1), "NOCASE")) {
            ++i;
            continue;
        }
        if (isWord(t, "COLLATE"))
            throw DbError(QStringLiteral("Column %1: only COLLATE NOCASE has a MariaDB form here.")
                              .arg(definition.first().text));
        out.append(isWord(t, "AUTOINCREMENT") ? Token{Token::Word, QStringLiteral("AUTO_INCREMENT")} : t);
    }
    return out;
}

QString mySqlCreateTable(const QList<Token> &tokens)
{
    // Index 3 must be the "(" of the column list.
    if (!isMark(tokens.at(3), '('))
        throw DbError(QStringLiteral("The schema's CREATE TABLE %1 has no column list.").arg(tokens.at(2).text));
    int close = 0;
    const QList<QList<Token>> definitions = listItems(tokens, 3, &close);
    // The tokens up to and including the "(" ("CREATE TABLE t (") are copied as they are.
    QList<Token> out = tokens.mid(0, 4);
    for (int n = 0; n < definitions.size(); ++n) {
        if (definitions.at(n).isEmpty())
            throw DbError(QStringLiteral("The schema's CREATE TABLE %1 has an empty column.").arg(tokens.at(2).text));
        if (n > 0)
            out.append({Token::Mark, QStringLiteral(",")});
        // Table constraints are copied unchanged; only column definitions are rewritten.
        out += isTableConstraint(definitions.at(n)) ? definitions.at(n) : mySqlColumn(definitions.at(n));
    }
    // Everything from the closing ")" on is kept, and the InnoDB engine is added after it.
    out += tokens.mid(close);
    return join(out, Target::MySql) + QStringLiteral(" ENGINE=InnoDB");
}

}  // namespace

QStringList statements(const QString &schemaText, Target target)
{
    QStringList out;
    for (const QString &statement : splitStatements(schemaText)) {
        if (target == Target::Sqlite) {
            out << statement;
            continue;
        }
        const QList<Token> tokens = tokenize(statement);
        // Even a statement that is not a CREATE TABLE is rejoined from tokens, so its quoted names
        // are checked and requoted.
        out << (isCreateTable(tokens) ? mySqlCreateTable(tokens) : join(tokens, target));
    }
    return out;
}

QStringList fileStatements(const QString &path, Target target)
{
    QByteArray bytes;
    QString why;
    // The file's bytes are read whole and decoded as UTF-8.
    if (!readfile::read(path, &bytes, &why))
        throw DbError(QStringLiteral("The schema file %1 cannot be read: %2").arg(path, why));
    return statements(QString::fromUtf8(bytes), target);
}

QList<Table> tables(const QString &schemaText)
{
    QList<Table> out;
    for (const QString &statement : splitStatements(schemaText)) {
        const QList<Token> tokens = tokenize(statement);
        // Only CREATE TABLE statements with a column list count; every other statement is skipped.
        if (!isCreateTable(tokens) || !isMark(tokens.at(3), '('))
            continue;
        Table table{checkedName(tokens.at(2).text), {}, {}};
        int close = 0;
        for (const QList<Token> &definition : listItems(tokens, 3, &close))
            if (!definition.isEmpty() && !isTableConstraint(definition)) {
                // Each column name is checked. When several columns carry AUTOINCREMENT the last
                // one wins, and the key stays empty when none does.
                table.columns << checkedName(definition.first().text);
                for (const Token &t : definition)
                    if (isWord(t, "AUTOINCREMENT"))
                        table.autoKey = table.columns.last();
            }
        out << table;
    }
    return out;
}

QString mySqlColumnType(const QString &declared, QString *why)
{
    // A type name of letters, optionally followed by a size of up to five digits and a scale of up
    // to two. "nvarchar(50)" gives NVARCHAR, 50 and no scale.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d{1,5})\\s*(?:,\\s*(\\d{1,2})\\s*)?\\))?\\s*$"));
    const QRegularExpressionMatch m = form.match(declared);
    const QString name = m.captured(1).toUpper();
    // When the text does not match, both flags stay false, the name is empty, and no branch below
    // applies.
    const bool sized = m.hasMatch() && !m.captured(2).isEmpty();
    const bool scaled = m.hasMatch() && !m.captured(3).isEmpty();
    const int size = m.captured(2).toInt();
    const int scale = m.captured(3).toInt();
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (name == QLatin1String(n))
                return true;
        return false;
    };
    if (m.hasMatch()) {
        // Integer types are kept as written, with or without a display size, so "INT(11)" stays
        // "INT(11)".
        if (is({"INT", "INTEGER", "SMALLINT", "BIGINT"}) && !scaled)
            return declared.trimmed();
        if (is({"VARCHAR", "CHAR"}) && sized && !scaled && size >= 1 && size <= 16383)
            return declared.trimmed();
        // "NVARCHAR(50)" becomes "VARCHAR(50)".
        if (is({"NVARCHAR", "NCHAR"}) && sized && !scaled && size >= 1 && size <= 16383)
            return QStringLiteral("VARCHAR(%1)").arg(size);
        if (is({"MEMO", "TEXT", "LONGTEXT", "CLOB", "NCLOB", "NTEXT"}) && !sized)
            return QStringLiteral("LONGTEXT");
        if (is({"YESNO", "BOOLEAN", "BOOL", "BIT"}) && !sized)
            return QStringLiteral("TINYINT(1)");
        if (is({"DATE", "DATETIME", "TIME"}) && !sized)
            return declared.trimmed();
        if (name == QLatin1String("TIMESTAMP") && !sized)
            return QStringLiteral("DATETIME");   // a server TIMESTAMP would change itself on every update
        // The size and scale must fit: "DECIMAL(10,2)" is kept, and "DECIMAL(10)" has scale 0.
        if (is({"DECIMAL", "NUMERIC"}) && sized && size >= 1 && size <= 65 && scale <= 30 && scale <= size)
            return declared.trimmed();
        // An unsized DECIMAL or NUMERIC becomes DOUBLE, like REAL and FLOAT.
        if (is({"REAL", "FLOAT", "DOUBLE", "DECIMAL", "NUMERIC"}) && !sized)
            return QStringLiteral("DOUBLE");
    }
    // The reason is written only when the caller asks for it; the empty result alone says the type
    // was refused.
    if (why)
        *why = declared.trimmed().isEmpty()
            ? QStringLiteral("the column has no declared type")
            : QStringLiteral("the column type \"%1\" has no MariaDB form here").arg(declared.trimmed().left(40));
    return QString();
}

bool caseInsensitiveCollation(const QString &collation)
{
    // "utf8mb4_general_ci" gives true and "utf8mb4_bin" false; the suffix is matched without
    // regard to case.
    return collation.endsWith(QLatin1String("_ci"), Qt::CaseInsensitive);
}

}  // namespace SchemaScript
