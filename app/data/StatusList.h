#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

#include <array>

class Dataset;

// The status list: what the gage statuses 0 to 9 (column `checkedout`) are called and how they are drawn.
//
// Each entry has a caption, the list's only store of its description and icon file: "n, description, file" when an
// icon file is in use, the built-in "0, In", "1, Out", "2, Calibration", "3, Other", or "#n" when the entry is not in
// use (no comma). Beside the caption the entry has the 16 by 16 picture the settings list shows, and the status
// image (the data module's image list `cxImageList1`) that every grid, editor and the status menu draw for that
// status. Built once at start from section Icons of the settings and the icons folder (`load_status_icons`);
// changed by the icon dialog and the Remove button, which reach the settings file only at the next settings save
// (`icons_section`). Views follow the `entryChanged` signal.
class TStatusList : public QObject
{
    Q_OBJECT
public:
    static constexpr int count = 10;

    explicit TStatusList(QObject *parent = nullptr);   // built-in images; every entry "#n"

    // Section Icons (values of ICON_0..ICON_9) and the icons folder (ending in "/"): the start of the program.
    void load_status_icons(const std::array<QString, count> &iconsSection, const QString &iconsFolder);
    // Entry n takes the icon file (full path) and description; "blank" as the file name empties the caption and
    // blanks the picture and image. False, and nothing changed, for a number outside 0..9 or a file that is not a
    // readable picture.
    bool set_listbox_icon(int n, const QString &description, const QString &fileName);
    // The Remove button: the entry is no longer in use ("#n", blank picture and image; menu caption "n, ").
    void remove_entry(int n);

    QString caption(int n) const;
    bool in_use(int n) const;              // the caption holds a comma
    QString description(int n) const;      // part 2 of the caption, trimmed
    QString icon_file(int n) const;        // part 3 of the caption, trimmed; "" when none
    QPixmap picture(int n) const;          // the settings list's picture
    QPixmap image(int n) const;            // cxImageList1 image n: what grids and menus draw
    QString menu_caption(int n) const;     // status menu item n: "In" for 0, else "n" or "n, description"

    // The values the settings save writes to ICON_0..ICON_9: the caption when in use, else empty.
    std::array<QString, count> icons_section() const;

    // A description is refused when it holds a comma: the caption would be cut wrongly at the next start.
    static bool valid_description(const QString &description);
    // A caption cut at ",": the parts, untrimmed (as the settings readers take them).
    static QStringList caption_parts(const QString &caption);

    bool changed_since_load() const { return changed_; }

signals:
    void entryChanged(int n);   // caption, picture, image or menu caption of entry n
    void loaded();              // every entry, after load_status_icons

private:
    struct Entry
    {
        QString caption;
        QPixmap picture;
        QPixmap image;
        QString menuCaption;
    };
    void apply_builtin_defaults();
    bool valid(int n) const { return n >= 0 && n < count; }

    std::array<Entry, count> entries_;
    bool changed_ = false;
};

// The one status list of the program, made at start before the icon dialog.
inline TStatusList *status_list = nullptr;

// Rebuilds the in-memory status table for reports (the data module's `IconDataset`): one row per entry in use,
// StatusNumber, Description and IconFile.
void fill_icon_dataset(const TStatusList &list, Dataset &iconDataset);
