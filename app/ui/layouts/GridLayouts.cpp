#include "app/ui/layouts/GridLayouts.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "platform/grid/GridView.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QString kSplitter = QStringLiteral("Splitter");

// File names may have 255 bytes. "TarnwickGrid1" + the user part + ".ini", and the temporary name a save writes
// first (a dot before it, 7 characters after), stay well within that with a user part of at most 200.
constexpr qsizetype kMaxUserPart = 200;
constexpr qsizetype kHashLength = 16;   // hexadecimal digits of SHA-256: 64 bits tell any two names apart

bool isPlainNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
           || c == '-';
}

QString viewName(const GridView *view)
{
    return view->objectName();
}

// A layout file that is there but cannot be read (a named pipe, a device, far too large, no permission) is named
// once per run and reads as empty: the window keeps its own layout.
IniFile read_layout_file(const QString &path)
{
    IniFile file;
    QString why;
    static QSet<QString> told;
    if (!file.load(path, &why) && !told.contains(path)) {
        told.insert(path);
        message_box(QStringLiteral("Layout Not Readable"),
                    QStringLiteral("%1 exists but cannot be read (%2).\r\nThe window's own layout is used.")
                        .arg(path, why),
                    mkInformation);
    }
    return file;
}

}  // namespace

QString layout_user_part(const QString &userName)
{
    // Byte by byte over UTF-8, so every character has one spelling and "/" or "\" can never survive.
    QString encoded;
    for (const char c : userName.toUtf8()) {
        if (isPlainNameChar(c))
            encoded += QLatin1Char(c);
        else
            encoded += QStringLiteral("%%1").arg(uint(static_cast<unsigned char>(c)), 2, 16, QLatin1Char('0')).toUpper();
    }
    if (encoded.size() <= kMaxUserPart)
        return encoded;
    // Too long for a file name (30 CJK characters already are): the start of the encoding, never cut inside a
    // "%XX", then "~" and a hash of the whole name. "~" is always encoded above, so no short name can look the same.
    qsizetype cut = kMaxUserPart - 1 - kHashLength;
    if (encoded.at(cut - 1) == u'%')
        cut -= 1;
    else if (encoded.at(cut - 2) == u'%')
        cut -= 2;
    const QByteArray hash = QCryptographicHash::hash(userName.toUtf8(), QCryptographicHash::Sha256).toHex();
    return encoded.left(cut) + u'~' + QString::fromLatin1(hash.left(kHashLength));
}

QString layout_file_path(int number, const QString &userName)
{
    return ProductCodes::UserDataPath + QStringLiteral("TarnwickGrid") + QString::number(number)
           + layout_user_part(userName) + QStringLiteral(".ini");
}

GridLayouts::GridLayouts(const std::array<GridView *, FileCount> &views,
                         std::function<bool(const GridView *)> isBound)
    : views_(views), isBound_(std::move(isBound))
{
}

bool GridLayouts::bound(int index) const
{
    const GridView *view = views_[index];
    return view && (isBound_ ? isBound_(view) : view->columnCount() > 0);
}

void GridLayouts::apply(int index)
{
    GridView *view = views_[index];
    if (!bound(index)) {
        pending_[index] = userKnown_;
        return;
    }
    const bool designNow = !haveDesign_[index];
    if (designNow) {
        view->storeLayout(design_[index], viewName(view), storesFilter(index + 1));
        haveDesign_[index] = true;
    }
    if (!userKnown_)
        return;
    pending_[index] = false;   // before restoring: the view tells of its columns changing meanwhile
    const IniFile file = read_layout_file(layout_file_path(index + 1, user_));
    const bool stored = file.hasSection(viewName(view));
    if (!stored && designNow)
        return;   // the view shows its design: its rows need no arranging again
    view->restoreLayout(stored ? file : design_[index], viewName(view), storesFilter(index + 1));
}

void GridLayouts::restore(const QString &userName)
{
    user_ = userName;
    userKnown_ = true;
    for (int i = 0; i < FileCount; ++i)
        if (views_[i])
            apply(i);
}

void GridLayouts::viewBound(GridView *view)
{
    for (int i = 0; i < FileCount; ++i)
        if (view && views_[i] == view && (!haveDesign_[i] || pending_[i]))
            apply(i);
}

void GridLayouts::viewReset(GridView *view)
{
    for (int i = 0; i < FileCount; ++i)
        if (view && views_[i] == view && haveDesign_[i] && pending_[i] && bound(i))
            apply(i);
}

bool GridLayouts::store(const QString &userName, QString *error) const
{
    bool saved = true;
    for (int i = 0; i < FileCount; ++i) {
        GridView *view = views_[i];
        if (!view || pending_[i] || !bound(i))
            continue;
        IniFile file;   // written anew: nothing of the old file survives
        file.setEncoding(IniFile::Encoding::Utf8);
        view->storeLayout(file, viewName(view), storesFilter(i + 1));
        QString why;
        if (!file.saveAs(layout_file_path(i + 1, userName), &why)) {
            saved = false;
            if (error && error->isEmpty())
                *error = why;
        }
    }
    return saved;
}

WindowLayout read_window_layout(const QString &userName)
{
    const IniFile file = read_layout_file(layout_file_path(1, userName));
    WindowLayout l;
    // A value beyond int is none this program wrote: it keeps the default rather than wrap.
    auto read = [&file](const char *key, int def) {
        const qint64 value = file.readInteger(kSplitter, QLatin1String(key), def);
        return value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max() ? def : int(value);
    };
    l.WindowWidth = qMax(500, read("WindowWidth", l.WindowWidth));
    l.WindowHeight = qMax(480, read("WindowHeight", l.WindowHeight));
    l.WindowMax = file.readBool(kSplitter, QStringLiteral("WindowMax"), l.WindowMax);
    l.CalDataSplitter = read("CalDataSplitter", l.CalDataSplitter);
    l.CalHistorySplitter = read("CalHistorySplitter", l.CalHistorySplitter);
    l.EditGageSplitter = read("EditGageSplitter", l.EditGageSplitter);
    // Row captions keep room for themselves and leave the window room for the values, as the bars do.
    const int widest = qMax(kMinCaptionWidth, l.WindowWidth - 100);
    l.EditGageCaptionWidth = std::clamp(read("EditGageCaptionWidth", l.EditGageCaptionWidth), kMinCaptionWidth, widest);
    l.CalDataCaptionWidth = std::clamp(read("CalDataCaptionWidth", l.CalDataCaptionWidth), kMinCaptionWidth, widest);
    return l;
}

bool write_window_layout(const QString &userName, const WindowLayout &l, QString *error)
{
    const QString path = layout_file_path(1, userName);
    IniFile file(path);
    if (!QFileInfo::exists(path))
        file.setEncoding(IniFile::Encoding::Utf8);
    file.writeInteger(kSplitter, QStringLiteral("WindowWidth"), l.WindowWidth);
    file.writeInteger(kSplitter, QStringLiteral("WindowHeight"), l.WindowHeight);
    file.writeBool(kSplitter, QStringLiteral("WindowMax"), l.WindowMax);
    file.writeInteger(kSplitter, QStringLiteral("CalDataSplitter"), l.CalDataSplitter);
    file.writeInteger(kSplitter, QStringLiteral("CalHistorySplitter"), l.CalHistorySplitter);
    file.writeInteger(kSplitter, QStringLiteral("EditGageSplitter"), l.EditGageSplitter);
    file.writeInteger(kSplitter, QStringLiteral("EditGageCaptionWidth"), l.EditGageCaptionWidth);
    file.writeInteger(kSplitter, QStringLiteral("CalDataCaptionWidth"), l.CalDataCaptionWidth);
    return file.save(error);
}
