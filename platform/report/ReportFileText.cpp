#include "platform/report/ReportFileText.h"

#include "platform/ini/Windows1252.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <array>

namespace reportfiletext {

namespace {

// The code page of a Windows character set number (the fonts' Charset attribute); 0 for the sets that name none.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 128: return 932;    // Japanese
    case 129: return 949;    // Korean
    case 134: return 936;    // simplified Chinese
    case 136: return 950;    // traditional Chinese
    case 161: return 1253;   // Greek
    case 162: return 1254;   // Turkish
    case 163: return 1258;   // Vietnamese
    case 177: return 1255;   // Hebrew
    case 178: return 1256;   // Arabic
    case 186: return 1257;   // Baltic
    case 204: return 1251;   // Cyrillic
    case 222: return 874;    // Thai
    case 238: return 1250;   // Central European
    default: return 0;       // ANSI, DEFAULT, SYMBOL, OEM: the Western code page
    }
}

bool isMultiByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// The code page an encoding name of the declaration means; 0 for UTF-8 and for names left to the XML reader.
int codePageOfName(const QString &name)
{
    static const QRegularExpression windows(QStringLiteral("^(?:windows-|x-cp|cp|ms-?)(874|932|936|949|950|125[0-8])$"));
    const QString n = name.trimmed().toLower();
    const auto match = windows.match(n);
    if (match.hasMatch())
        return match.captured(1).toInt();
    if (n == QLatin1String("shift_jis") || n == QLatin1String("shift-jis") || n == QLatin1String("sjis"))
        return 932;
    if (n == QLatin1String("gbk") || n == QLatin1String("gb2312"))
        return 936;
    if (n == QLatin1String("big5"))
        return 950;
    if (n == QLatin1String("euc-kr") || n == QLatin1String("ks_c_5601-1987"))
        return 949;
    return 0;
}

// The code page the most frequent Charset attribute names (Font.Charset="204"); Windows-1252 when none does.
int codePageOfCharsets(const QByteArray &bytes)
{
    static const QRegularExpression charset(QStringLiteral("Charset\\s*=\\s*[\"'](\\d{1,3})[\"']"));
    QHash<int, int> counts;
    auto it = charset.globalMatch(QString::fromLatin1(bytes));
    while (it.hasNext()) {
        const int codePage = codePageOfCharset(it.next().captured(1).toInt());
        if (codePage)
            ++counts[codePage];
    }
    int best = 1252, most = 0;
    for (auto c = counts.begin(); c != counts.end(); ++c)
        if (c.value() > most || (c.value() == most && c.key() < best)) {
            best = c.key();
            most = c.value();
        }
    return best;
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

// Bytes in a code page as text, by Qt's converters (Windows-1252 by the program's own table); false when there is
// no converter for it or the bytes are not of that code page.
bool decode(const QByteArray &bytes, int codePage, QString *text)
{
    if (codePage == 1252) {
        *text = windows1252::decode(bytes);
        return true;
    }
    const QByteArray name = (isMultiByte(codePage) ? "cp" : "windows-") + QByteArray::number(codePage);
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Length of the well-formed UTF-8 sequence at `i` (no overlong forms, no surrogates); 0 when there is none.
int utf8Sequence(const QByteArray &bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return k < bytes.size() ? quint8(bytes[k]) : 0; };
    const quint8 lead = at(i);
    auto continues = [&](qsizetype k, quint8 low = 0x80, quint8 high = 0xBF) { return at(k) >= low && at(k) <= high; };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const quint8 low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return continues(i + 1, low, high) && continues(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const quint8 low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(i + 1, low, high) && continues(i + 2) && continues(i + 3) ? 4 : 0;
    }
    return 0;
}

// UTF-8 kept where it is well formed, every other byte read in a single-byte code page.
QByteArray mixedToUtf8(const QByteArray &bytes, int codePage)
{
    std::array<QByteArray, 128> high;
    for (int b = 0x80; b <= 0xFF; ++b) {
        QString text;
        if (!decode(QByteArray(1, char(b)), codePage, &text) || text.isEmpty())
            text = windows1252::decode(QByteArray(1, char(b)));
        high[size_t(b - 0x80)] = text.toUtf8();
    }
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8Sequence(bytes, i);
        if (length > 0) {
            out.append(bytes.constData() + i, length);
            i += length;
        } else {
            out.append(high[size_t(quint8(bytes[i]) - 0x80)]);
            ++i;
        }
    }
    return out;
}

}  // namespace

QByteArray toUtf8(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return bytes;   // UTF-16, which the XML reader knows
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*?\\bencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const auto match = declaration.match(QString::fromLatin1(bytes.left(400)));
    const QString declared = match.hasMatch() ? match.captured(1) : QString();
    const bool saysUtf8 = declared.isEmpty() || declared.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
                          || declared.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
    const int declaredPage = saysUtf8 ? 0 : codePageOfName(declared);
    if (!saysUtf8 && declaredPage == 0)
        return bytes;   // another encoding: the XML reader reads it or says it cannot
    if (saysUtf8 && isUtf8(bytes))
        return bytes;

    QByteArray out;
    QString text;
    const int codePage = declaredPage ? declaredPage : codePageOfCharsets(bytes);
    if (declaredPage && decode(bytes, declaredPage, &text))
        out = text.toUtf8();   // the whole file is in the declared code page
    else if (isMultiByte(codePage) && decode(bytes, codePage, &text))
        out = text.toUtf8();
    else
        out = mixedToUtf8(bytes, isMultiByte(codePage) ? 1252 : codePage);
    if (match.hasMatch() && !saysUtf8) {
        // The declaration is ASCII, so its place is the same in the bytes written.
        out.replace(match.capturedStart(1), match.capturedLength(1), "UTF-8");
    }
    return out;
}

QByteArray escapeBareAmpersands(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return bytes;   // UTF-16: its bytes are no characters of their own
    static const QRegularExpression reference(QStringLiteral("^&(?:#[0-9]+|#x[0-9a-fA-F]+|amp|lt|gt|quot|apos);"));
    const std::array<std::pair<QByteArrayView, QByteArrayView>, 3> kept = {
        std::pair{QByteArrayView("<!--"), QByteArrayView("-->")}, std::pair{QByteArrayView("<![CDATA["), QByteArrayView("]]>")},
        std::pair{QByteArrayView("<?"), QByteArrayView("?>")}};
    QByteArray out;
    out.reserve(bytes.size() + 64);
    qsizetype i = 0;
    while (i < bytes.size()) {
        bool skipped = false;
        for (const auto &[open, close] : kept) {
            if (!QByteArrayView(bytes).sliced(i).startsWith(open))
                continue;
            const qsizetype end = bytes.indexOf(close, i + open.size());
            const qsizetype stop = end < 0 ? bytes.size() : end + close.size();
            out.append(bytes.constData() + i, stop - i);
            i = stop;
            skipped = true;
            break;
        }
        if (skipped)
            continue;
        const char c = bytes.at(i);
        out += c;
        if (c == '&' && !reference.match(QString::fromLatin1(bytes.mid(i, 16))).hasMatch())
            out += "amp;";
        ++i;
    }
    return out;
}

}  // namespace reportfiletext
