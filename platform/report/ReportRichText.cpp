/*
 * Turns a template's text into Qt rich-text markup, then measures or paints that markup. literal
 * scans the text with a single tag pattern and keeps only a short list of known tags. It rebuilds
 * each kept tag in a fixed form, with strike as s and font carrying only a colour, and escapes
 * every piece of text between tags. value escapes its whole text, while plain removes the known
 * tags and turns br into newlines. The page number and the total travel as two private-use
 * characters that fill replaces with numbers. height and paint share setUp, so for the same
 * markup, font, width and wrapping the measured height matches the painted layout.
 */
#include "platform/report/ReportRichText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

namespace reportrich {

namespace {

// Two characters from Unicode's private-use area mark the page number and the page total.
const QChar PagePlaceholder(0xE000), TotalPlaceholder(0xE001);

// <tag ...>, </tag>, <tag/>: the name and the rest.
const QRegularExpression &tagPattern()
{
    // Groups: 1 is the slash of a closing tag, 2 the name (letters only), 3 the attributes, which
    // must begin with whitespace, and 4 a self-closing slash. "<font color=red>" gives name "font"
    // and attributes " color=red"; "<h1>" does not match at all.
    static const QRegularExpression tag(QStringLiteral(R"re(<(/?)([a-zA-Z]+)((?:\s+[^<>]*)?)\s*(/?)>)re"));
    return tag;
}

bool knownTag(const QString &name)
{
    static const QStringList known = {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u"), QStringLiteral("s"),
                                      QStringLiteral("strike"), QStringLiteral("sub"), QStringLiteral("sup"),
                                      QStringLiteral("br"), QStringLiteral("font")};
    return known.contains(name.toLower());
}

QString escaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(PagePlaceholder, QLatin1String("&#xE000;")).replace(TotalPlaceholder, QLatin1String("&#xE001;"));
    // CRLF is replaced first so it becomes one break and not two; lone LF becomes a break and any
    // leftover CR is dropped.
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>")).replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out.remove(QLatin1Char('\r'));
}

// A colour as the file may write it: #RRGGBB, a name (red), the file's names (clRed), or its number (0xBBGGRR).
QColor tagColor(QString text)
{
    text = text.trimmed();
    // "clRed" becomes "Red", which fromString reads after lowercasing.
    if (text.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool number = false;
    // Only decimal integers parse here. A number is read as 0xBBGGRR, so 255 gives red (255, 0, 0)
    // and 16711680 gives blue.
    const qint64 bgr = text.toLongLong(&number);
    if (number)
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    return QColor::fromString(text.toLower());
}

QString fontTag(const QString &attributes)
{
    // The value may be double-quoted, single-quoted or bare; only one of the three groups
    // captures, so joining all three gives the value.
    static const QRegularExpression color(QStringLiteral(R"re(color\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = color.match(attributes);
    const QColor c = m.hasMatch() ? tagColor(m.captured(1) + m.captured(2) + m.captured(3)) : QColor();
    // A missing or unreadable colour still gives a plain <font>, so a later </font> stays paired;
    // any attribute other than the colour is dropped.
    return c.isValid() ? QStringLiteral("<font color=\"%1\">").arg(c.name()) : QStringLiteral("<font>");
}

}  // namespace

QString literal(const QString &text)
{
    QString out;
    qsizetype at = 0;
    auto it = tagPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(2).toLower();
        // An unknown tag is skipped without moving at, so it stays inside the next text piece and
        // is escaped as text: "a<x>b<b>c" gives "a&lt;x&gt;b<b>c".
        if (!knownTag(name))
            continue;
        out += escaped(text.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        // Any tag named br, including "</br>" and "<br/>", becomes one break. The self-closing
        // slash of other tags is ignored, so "<b/>" opens bold.
        if (name == QLatin1String("br"))
            out += QLatin1String("<br>");
        else if (!m.captured(1).isEmpty())
            out += QStringLiteral("</%1>").arg(name == QLatin1String("strike") ? QStringLiteral("s") : name);
        else if (name == QLatin1String("font"))
            out += fontTag(m.captured(3));
        else
            out += QStringLiteral("<%1>").arg(name == QLatin1String("strike") ? QStringLiteral("s") : name);
    }
    return out + escaped(text.mid(at));
}

QString value(const QString &text)
{
    return escaped(text);
}

QString plain(const QString &text)
{
    QString out;
    qsizetype at = 0;
    auto it = tagPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // knownTag lowercases the name, so tags match in any case; unknown tags stay in the output
        // as written.
        if (!knownTag(m.captured(2)))
            continue;
        out += text.mid(at, m.capturedStart() - at);
        if (m.captured(2).compare(QLatin1String("br"), Qt::CaseInsensitive) == 0)
            out += QLatin1Char('\n');
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

QString pagePlaceholder()
{
    return PagePlaceholder;
}

QString totalPagesPlaceholder()
{
    return TotalPlaceholder;
}

QString fill(const QString &markup, int page, int total)
{
    QString out = markup;
    // Both placeholder characters are replaced everywhere in the markup; a template without them
    // comes back unchanged.
    return out.replace(PagePlaceholder, QString::number(page)).replace(TotalPlaceholder, QString::number(total));
}

namespace {

void setUp(QTextDocument &document, const QString &markup, const QFont &font, double width, int alignment, bool wordWrap,
           const QPaintDevice *device)
{
    // Laying out on the target device gives font metrics that match where the text is measured or
    // drawn; setPaintDevice takes a non-const pointer, hence the cast.
    if (device)
        document.documentLayout()->setPaintDevice(const_cast<QPaintDevice *>(device));
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    // Only horizontal alignment goes into the text option; vertical alignment is applied by paint
    // through the offset it computes.
    QTextOption option(Qt::Alignment(alignment & Qt::AlignHorizontal_Mask));
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    // pre-wrap keeps runs of spaces as written, and the zero margin puts the text right at the
    // rectangle's edge.
    document.setHtml(QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(markup));
    // The width is at least 1, so a zero or negative box still lays out, one character per line
    // when wrapping.
    document.setTextWidth(std::max(1.0, width));
}

}  // namespace

double height(const QString &markup, const QFont &font, double width, bool wordWrap, const QPaintDevice *device)
{
    QTextDocument document;
    setUp(document, markup, font, width, Qt::AlignLeft, wordWrap, device);
    return document.size().height();
}

void paint(QPainter &painter, const QString &markup, const QFont &font, const QColor &color, const QRectF &rect,
           int alignment, bool wordWrap)
{
    QTextDocument document;
    setUp(document, markup, font, rect.width(), alignment, wordWrap, painter.device());
    const double height = document.size().height();
    double top = rect.top();
    // With a rect top of 100, a rect height of 50 and a text height of 20, bottom alignment gives
    // a top of 130 and vertical centring gives 115. Text taller than the box starts above it.
    if (alignment & Qt::AlignBottom)
        top = rect.bottom() - height;
    else if (alignment & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - height) / 2;
    painter.save();
    painter.translate(rect.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    // The palette sets only the default text colour; colours from font tags in the markup override
    // it.
    context.palette.setColor(QPalette::Text, color);
    // The clip is in the translated coordinates: with a top of 115 and a rect top of 100, it
    // starts at -15 and covers the rectangle exactly, so overflow outside the box is not drawn.
    context.clip = QRectF(0, rect.top() - top, rect.width(), rect.height());
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

}  // namespace reportrich
