/*
 * Keeps the status list. Each entry holds a caption of the form "number, description, icon file"
 * when in use, or "#n" when not, together with its list picture, its status image and its menu
 * caption. load_status_icons rebuilds all entries from the Icons section through set_listbox_icon,
 * then applies the built-in defaults. set_listbox_icon and remove_entry change single entries and
 * mark the list changed. icons_section and fill_icon_dataset hand the in-use entries out to the
 * settings file and to a dataset. An entry counts as in use exactly when its caption holds a
 * comma.
 */
#include "app/data/StatusList.h"

#include "app/data/StatusPictures.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QFileInfo>

namespace {

const char *const kDefaultCaptions[] = {"0, In", "1, Out", "2, Calibration", "3, Other"};

QString not_in_use(int n)
{
    return QStringLiteral("#") + QString::number(n);
}

}  // namespace

TStatusList::TStatusList(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("StatusList"));
    for (int n = 0; n < count; ++n) {
        Entry &e = entries_[size_t(n)];
        // Every entry starts unused; only entry 0 has a word as its menu caption.
        e.caption = not_in_use(n);
        e.picture = blank_picture();
        e.image = builtin_status_image(n);   // 4 to 9: the blank picture
        e.menuCaption = n == 0 ? QStringLiteral("In") : QString::number(n);
    }
}

QStringList TStatusList::caption_parts(const QString &caption)
{
    return caption.split(QLatin1Char(','));
}

bool TStatusList::valid_description(const QString &description)
{
    return !description.contains(QLatin1Char(','));
}

void TStatusList::load_status_icons(const std::array<QString, count> &iconsSection, const QString &iconsFolder)
{
    for (int n = 0; n < count; ++n) {
        Entry &e = entries_[size_t(n)];
        e.caption = n == 0 ? QString() : not_in_use(n);
        e.picture = blank_picture();
        e.image = builtin_status_image(n);
        e.menuCaption = n == 0 ? QStringLiteral("In") : QString::number(n);
        // Example: "2, Calibration, cal.bmp" gives description "Calibration" and file "cal.bmp";
        // the number in the text is not read, and the position n is used instead.
        const QStringList parts = caption_parts(iconsSection[size_t(n)]);
        const QString description = parts.value(1).trimmed();
        const QString file = parts.size() >= 3 ? parts.value(2).trimmed() : QString();
        if (file.isEmpty())
            continue;
        // The name is found without regard to case; a missing or unreadable file leaves the entry unused.
        const QString path = Connection::findFileWithoutCase(iconsFolder + file);
        if (!set_listbox_icon(n, description, path))
            e.caption = not_in_use(n);
    }
    // Cleared after the loop because each successful set_listbox_icon marks the list changed;
    // loading alone is no change to save.
    changed_ = false;
    TarnwickTypes::status_list_changed = false;
    apply_builtin_defaults();
    emit loaded();
}

// Entries 0 to 3 without an icon file of their own keep the built-in picture and name.
void TStatusList::apply_builtin_defaults()
{
    for (int n = 0; n < 4; ++n) {
        Entry &e = entries_[size_t(n)];
        // An entry that loaded its own icon already has a comma in its caption and is left alone.
        if (e.caption.contains(QLatin1Char(',')))
            continue;
        e.caption = QLatin1String(kDefaultCaptions[n]);
        e.picture = n == 0 ? builtin_picture(4) : n == 1 ? builtin_picture(9) : builtin_status_image(n);
        e.image = builtin_status_image(n);
        // Entry 0 keeps the menu caption "In".
        if (n > 0)
            e.menuCaption = e.caption;
        emit entryChanged(n);
    }
}

bool TStatusList::set_listbox_icon(int n, const QString &description, const QString &fileName)
{
    if (!valid(n))
        return false;
    Entry &e = entries_[size_t(n)];
    // The word "blank" empties the entry, leaving a caption without a comma, so in_use is false
    // for it.
    if (fileName == QLatin1String("blank")) {
        e.caption.clear();
        e.picture = blank_picture();
        e.image = blank_picture();
    } else {
        const QImage image = read_icon_file(fileName);
        // An unreadable file leaves the entry as it was and marks nothing changed.
        if (image.isNull())
            return false;
        e.caption = QString::number(n) + QStringLiteral(", ") + description + QStringLiteral(", ")
                    + QFileInfo(fileName).fileName();
        e.picture = fit_status_picture(image);
        e.image = e.picture;
    }
    if (n > 0)
        e.menuCaption = QString::number(n) + QStringLiteral(", ") + description;
    changed_ = true;
    TarnwickTypes::status_list_changed = true;
    emit entryChanged(n);
    return true;
}

void TStatusList::remove_entry(int n)
{
    if (!set_listbox_icon(n, QString(), QStringLiteral("blank")))
        return;
    // set_listbox_icon left the caption empty; "#n" restores the unused form, and the entry is
    // reported changed a second time.
    entries_[size_t(n)].caption = not_in_use(n);
    emit entryChanged(n);
}

QString TStatusList::caption(int n) const { return valid(n) ? entries_[size_t(n)].caption : QString(); }
bool TStatusList::in_use(int n) const { return caption(n).contains(QLatin1Char(',')); }
QString TStatusList::description(int n) const { return caption_parts(caption(n)).value(1).trimmed(); }

QString TStatusList::icon_file(int n) const
{
    const QStringList parts = caption_parts(caption(n));
    return parts.size() >= 3 ? parts.value(2).trimmed() : QString();
}

QPixmap TStatusList::picture(int n) const { return valid(n) ? entries_[size_t(n)].picture : blank_picture(); }
QPixmap TStatusList::image(int n) const { return valid(n) ? entries_[size_t(n)].image : blank_picture(); }
QString TStatusList::menu_caption(int n) const { return valid(n) ? entries_[size_t(n)].menuCaption : QString(); }

std::array<QString, TStatusList::count> TStatusList::icons_section() const
{
    std::array<QString, count> values;
    for (int n = 0; n < count; ++n)
        values[size_t(n)] = in_use(n) ? caption(n) : QString();
    return values;
}

void fill_icon_dataset(const TStatusList &list, Dataset &iconDataset)
{
    // The table follows the master's current gage (CheckedOut = StatusNumber): the link is lifted while it is
    // rebuilt, so every row is seen and kept.
    DataSource *master = iconDataset.masterSource();
    iconDataset.setMasterSource(nullptr, QString(), QString());
    if (!iconDataset.isActive())
        iconDataset.open();
    // Rows are removed one at a time from the first until none is left.
    while (!iconDataset.isEmpty()) {
        iconDataset.first();
        iconDataset.remove();
    }
    for (int n = 0; n < TStatusList::count; ++n) {
        if (!list.in_use(n))
            continue;
        const QStringList parts = TStatusList::caption_parts(list.caption(n));
        iconDataset.append();
        iconDataset.fieldByName(QStringLiteral("StatusNumber")).setValue(n);
        // A caption with fewer parts leaves Description or IconFile unset.
        if (parts.size() >= 2)
            iconDataset.fieldByName(QStringLiteral("Description")).setValue(parts.at(1).trimmed());
        if (parts.size() >= 3)
            iconDataset.fieldByName(QStringLiteral("IconFile")).setValue(parts.at(2).trimmed());
        iconDataset.post();
    }
    // The link is restored only when there was one, on CheckedOut against StatusNumber.
    if (master)
        iconDataset.setMasterSource(master, QStringLiteral("CheckedOut"), QStringLiteral("StatusNumber"));
}
