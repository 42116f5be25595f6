/*
 * Parses a filter text such as "[Gage No] = 'A1' and Size >= 2.5" into a tree and tests records
 * against it. tokenize splits the text into names, numbers, quoted texts, operators and
 * parentheses, and Parser builds the tree by recursive descent, with or binding looser than and,
 * and and looser than not and comparisons. Field names become column indexes through the caller's
 * columnOf once, at parse time; matches then walks the tree asking valueOf for each column, so one
 * parsed filter serves many records. A syntax error or unknown field raises a DbError naming the
 * filter.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include <QDateTime>

// And and Or use both children, Not only left; Compare holds op and its two operands; Column holds
// its index and Literal its value, while NullLiteral holds neither.
struct FilterExpression::Node
{
    enum Kind { And, Or, Not, Compare, Column, Literal, NullLiteral } kind;
    QString op;
    int column = -1;
    QVariant literal;
    std::unique_ptr<Node> left, right;
};

namespace {

using Node = FilterExpression::Node;

struct Token
{
    enum Kind { End, Name, Number, Text, Op, Open, Close } kind;
    QString text;
};

// The list always ends with an End token, so the parser can peek after the last real token without
// a bounds check.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            tokens.push_back({c == QLatin1Char('(') ? Token::Open : Token::Close, QString(c)});
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            for (;;) {
                if (i >= s.size())
                    throw DbError(QStringLiteral("Unterminated text in filter: %1").arg(s));
                // Inside quotes a doubled quote stands for one, so 'it''s' gives it's; reaching
                // the end of the filter first throws.
                if (s.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s.at(i++);
            }
            tokens.push_back({Token::Text, text});
        } else if (QStringLiteral("<>=").contains(c)) {
            QString op(c);
            // <=, >= and <> are read as one two-character token; otherwise the character stands
            // alone.
            if (i + 1 < s.size() && (s.at(i + 1) == QLatin1Char('=') || (c == QLatin1Char('<') && s.at(i + 1) == QLatin1Char('>'))))
                op += s.at(++i);
            ++i;
            tokens.push_back({Token::Op, op});
        } else if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-')) {
            qsizetype j = i + 1;
            while (j < s.size() && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            tokens.push_back({Token::Number, s.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[')) {
            qsizetype j = i;
            QString name;
            // A bracketed name may hold spaces or any character up to the first ]; the brackets
            // themselves are dropped.
            if (c == QLatin1Char('[')) {
                j = s.indexOf(QLatin1Char(']'), i);
                if (j < 0)
                    throw DbError(QStringLiteral("Unterminated field name in filter: %1").arg(s));
                name = s.mid(i + 1, j - i - 1);
                ++j;
            } else {
                while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                    ++j;
                name = s.mid(i, j - i);
            }
            tokens.push_back({Token::Name, name});
            i = j;
        } else {
            throw DbError(QStringLiteral("Unexpected '%1' in filter: %2").arg(c).arg(s));
        }
    }
    tokens.push_back({Token::End, QString()});
    return tokens;
}

class Parser
{
public:
    Parser(const QString &text, const std::function<int(const QString &)> &columnOf)
        : text_(text), tokens_(tokenize(text)), columnOf_(columnOf) {}

    // Every token must be used: text left after a complete expression, such as a stray ), fails.
    std::unique_ptr<Node> parse()
    {
        auto node = orExpr();
        if (peek().kind != Token::End)
            fail();
        return node;
    }

private:
    const Token &peek() const { return tokens_[pos_]; }
    bool isWord(const char *word) const
    {
        return peek().kind == Token::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void fail() const { throw DbError(QStringLiteral("Cannot read the filter: %1").arg(text_)); }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }
    std::unique_ptr<Node> orExpr()
    {
        auto node = andExpr();
        // Looping rather than recursing groups a or b or c from the left; and below does the same.
        while (isWord("or")) {
            ++pos_;
            node = binary(Node::Or, std::move(node), andExpr());
        }
        return node;
    }
    std::unique_ptr<Node> andExpr()
    {
        auto node = notExpr();
        while (isWord("and")) {
            ++pos_;
            node = binary(Node::And, std::move(node), notExpr());
        }
        return node;
    }
    // not binds tightest, so "not a = 1 and b = 2" negates only the first comparison. A
    // parenthesis opens a full or-expression; anything else must be operand, operator, operand, so
    // a bare field name without a comparison fails.
    std::unique_ptr<Node> notExpr()
    {
        if (isWord("not")) {
            ++pos_;
            // Not keeps its operand in left and leaves right empty.
            return binary(Node::Not, notExpr(), nullptr);
        }
        if (peek().kind == Token::Open) {
            ++pos_;
            auto node = orExpr();
            if (peek().kind != Token::Close)
                fail();
            ++pos_;
            return node;
        }
        auto left = operand();
        if (peek().kind != Token::Op)
            fail();
        auto node = binary(Node::Compare, std::move(left), nullptr);
        node->op = tokens_[pos_++].text;
        node->right = operand();
        return node;
    }
    std::unique_ptr<Node> operand()
    {
        const Token t = tokens_[pos_++];
        auto n = std::make_unique<Node>();
        if (t.kind == Token::Number) {
            bool ok = false;
            n->kind = Node::Literal;
            // Numbers are kept as doubles, so 2 and 2.0 compare the same against a numeric column.
            n->literal = t.text.toDouble(&ok);
            if (!ok)
                fail();
        } else if (t.kind == Token::Text) {
            n->kind = Node::Literal;
            n->literal = t.text;
        } else if (t.kind == Token::Name && t.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
            n->kind = Node::NullLiteral;
        } else if (t.kind == Token::Name) {
            n->kind = Node::Column;
            // Names are resolved to indexes once here; a negative index from columnOf means the
            // field is unknown.
            n->column = columnOf_(t.text);
            if (n->column < 0)
                throw DbError(QStringLiteral("Field '%1' not found").arg(t.text));
        } else {
            fail();
        }
        return n;
    }

    QString text_;
    std::vector<Token> tokens_;
    std::function<int(const QString &)> columnOf_;
    size_t pos_ = 0;
};

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar: case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

template <typename T>
int order(const T &a, const T &b) { return a < b ? -1 : b < a ? 1 : 0; }

// -2 is compare's mark for values that cannot be ordered (a null, or a date or number that cannot
// be read); every operator, <> included, is false then.
bool holds(const QString &op, int c)
{
    if (c == -2)
        return false;
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;   // ">=", the only one left
}

bool evaluate(const Node &n, const std::function<QVariant(int)> &valueOf)
{
    switch (n.kind) {
    case Node::And:
        // && and || stop early, so valueOf is not asked for the right side when the left already
        // decides.
        return evaluate(*n.left, valueOf) && evaluate(*n.right, valueOf);
    case Node::Or:
        return evaluate(*n.left, valueOf) || evaluate(*n.right, valueOf);
    case Node::Not:
        return !evaluate(*n.left, valueOf);
    case Node::Compare: {
        auto value = [&](const Node &o) { return o.kind == Node::Column ? valueOf(o.column) : o.literal; };
        // A comparison with null tests presence only: = null holds for a null value, <> null for a
        // non-null one, and any other operator is false; null = null holds.
        if (n.right->kind == Node::NullLiteral || n.left->kind == Node::NullLiteral) {
            const Node &other = n.right->kind == Node::NullLiteral ? *n.left : *n.right;
            const bool isNull = other.kind == Node::NullLiteral || value(other).isNull();
            return n.op == QLatin1String("<>") ? !isNull : n.op == QLatin1String("=") && isNull;
        }
        return holds(n.op, FilterExpression::compare(value(*n.left), value(*n.right)));
    }
    default:
        return false;
    }
}

}  // namespace

// Parsing in the constructor means an invalid filter throws before the object exists, so a
// constructed expression always has a root.
FilterExpression::FilterExpression(const QString &text, const std::function<int(const QString &)> &columnOf)
    : root_(Parser(text, columnOf).parse())
{
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::matches(const std::function<QVariant(int)> &valueOf) const
{
    return evaluate(*root_, valueOf);
}

// The kind of comparison follows the operands' types in order: a date on either side compares both
// as date-times, else a number on either side compares both as doubles, else texts without case.
// So a text value "10" against the literal 9 gives 1 (10 > 9), not the text order where "10" comes
// before "9".
int FilterExpression::compare(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return -2;
    if (isDate(a) || isDate(b)) {
        const QDateTime x = Field::toDateTime(a), y = Field::toDateTime(b);
        return x.isValid() && y.isValid() ? order(x, y) : -2;
    }
    if (isNumber(a) || isNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        // A side that is not a number gives -2, so 'abc' = 0 is false rather than equal.
        return okA && okB ? order(x, y) : -2;
    }
    const int c = a.toString().compare(b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
