// The status list built from section Icons and an icons folder written by the test: BMP files with fuchsia as
// transparent colour, ICO files holding several sizes, names in another letter case, broken and missing files.
#include "app/data/StatusList.h"
#include "app/data/StatusPictures.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/Dataset.h"
#include "tests/support/TestFiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Section = std::array<QString, TStatusList::count>;

// One 32-bit DIB entry of an icon file: `size` square, one colour, an empty AND mask.
QByteArray dibEntry(int size, QRgb colour)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // Writes the 40-byte info header in little-endian order, as the icon format needs. The height
    // is twice the width because an icon entry's height covers the colour image and the AND mask
    // together. Then come one plane, 32 bits per pixel, no compression and the colour data size
    // (16 by 16 gives 1024 bytes); the last four fields stay zero.
    s << quint32(40) << qint32(size) << qint32(size * 2) << quint16(1) << quint16(32) << quint32(0)
      << quint32(size * size * 4) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Pixels go blue, green, red, then alpha 255, so every pixel is opaque. With one colour, the
    // bottom-up row order of a DIB does not matter.
    for (int i = 0; i < size * size; ++i)
        s << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(255);
    // The AND mask has one bit per pixel, with rows padded to 32 bits: (size + 31) / 32 four-byte
    // words per row. So 16 gives 64 bytes and 48 gives 2 × 4 × 48 = 384; all zero leaves no pixel
    // masked out.
    for (int i = 0; i < size * ((size + 31) / 32) * 4; ++i)
        s << quint8(0);
    return bytes;
}

// An icon file with one image per (size, colour), in the order given.
QByteArray icoFile(const QList<QPair<int, QRgb>> &images)
{
    QByteArray header, data;
    QDataStream h(&header, QIODevice::WriteOnly);
    h.setByteOrder(QDataStream::LittleEndian);
    // The directory header: a reserved zero, type 1 for an icon, then the image count.
    h << quint16(0) << quint16(1) << quint16(images.size());
    // Image data starts after the 6-byte header and one 16-byte entry per image, so with three
    // images the first lies at byte 54.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const auto &[size, colour] : images) {
        const QByteArray entry = dibEntry(size, colour);
        h << quint8(size) << quint8(size) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
          << quint32(entry.size()) << offset;
        // Offsets add up, so the images lie back to back in the order given. sizes.ico puts its 16
        // by 16 image second, so a reader that took the first entry would get the blue 32 by 32
        // one.
        offset += quint32(entry.size());
        data += entry;
    }
    return header + data;
}

// A bitmap file: fuchsia all over but for a red square in the middle.
QByteArray bmpFile(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    // RGB32 has no alpha, so the fuchsia can only become transparent in the loader.
    image.fill(QColor(255, 0, 255));
    // The square runs from size / 4 up to but not including size * 3 / 4: pixels 4 to 11 for 16,
    // and 8 to 23 for 32. So (8, 8) is red and the corners stay fuchsia, also after 32 is scaled
    // to 16.
    for (int y = size / 4; y < size * 3 / 4; ++y)
        for (int x = size / 4; x < size * 3 / 4; ++x)
            image.setPixel(x, y, qRgb(200, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray pngFile(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool samePicture(const QPixmap &a, const QPixmap &b)
{
    // Both sides are converted to ARGB32 first, since QImage equality also compares the format.
    return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

QRgb pixel(const QPixmap &pixmap, int x, int y)
{
    // Reading through ARGB32 keeps the alpha channel, so qAlpha shows whether fuchsia became
    // transparent.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

}  // namespace

class TestStatusList : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QString icons_;

    void write(const QString &name, const QByteArray &bytes) { testfiles::writeFile(icons_ + name, bytes); }

private slots:
    void init()
    {
        // Qt Test calls init before every test function, so each one gets a new folder. Replacing
        // the pointer destroys the previous QTemporaryDir, which removes its folder.
        dir_ = std::make_unique<QTemporaryDir>();
        icons_ = dir_->path() + QStringLiteral("/icons/");
        // Upper case on disk, while the settings rows name repair.png, so lookup must ignore
        // letter case.
        write(QStringLiteral("REPAIR.PNG"), pngFile(24, Qt::darkGreen));
        write(QStringLiteral("mask.bmp"), bmpFile(16));
        write(QStringLiteral("big.bmp"), bmpFile(32));
        write(QStringLiteral("sizes.ico"), icoFile({{32, qRgb(0, 0, 255)}, {16, qRgb(0, 160, 0)}, {48, qRgb(255, 0, 0)}}));
        write(QStringLiteral("broken.ico"), QByteArray("\0\0\1\0\5\0garbage", 15));
        write(QStringLiteral("broken.bmp"), QByteArray("BM not really a bitmap"));
        // Set before each test, so a later check that the flag is false proves the load cleared
        // it.
        TarnwickTypes::status_list_changed = true;
    }

    void freshInstallation()
    {
        TStatusList list;
        list.load_status_icons(Section{}, icons_);
        // Built-in entries 0 to 3 show "n, description" and the rest show "#n". In the menu, entry
        // 0 drops its number and unused entries show the bare number.
        const QStringList captions{"0, In", "1, Out", "2, Calibration", "3, Other", "#4", "#5", "#6", "#7", "#8", "#9"};
        const QStringList menu{"In", "1, Out", "2, Calibration", "3, Other", "4", "5", "6", "7", "8", "9"};
        for (int n = 0; n < TStatusList::count; ++n) {
            QCOMPARE(list.caption(n), captions[n]);
            QCOMPARE(list.menu_caption(n), menu[n]);
            QCOMPARE(list.in_use(n), n < 4);
            // The image always matches builtin_status_image, and that is blank exactly for the
            // unused entries 4 to 9.
            QCOMPARE(samePicture(list.image(n), builtin_status_image(n)), true);
            QCOMPARE(samePicture(list.image(n), blank_picture()), n >= 4);
        }
        // picture() draws from a separate built-in set whose index is not the entry number:
        // entries 0 and 1 use indexes 4 and 9.
        QVERIFY(samePicture(list.picture(0), builtin_picture(4)));
        QVERIFY(samePicture(list.picture(1), builtin_picture(9)));
        QVERIFY(!TarnwickTypes::status_list_changed);
        // The section to save keeps built-in entries as their captions but leaves unused ones
        // empty.
        QCOMPARE(list.icons_section()[2], QStringLiteral("2, Calibration"));
        QCOMPARE(list.icons_section()[4], QString());
    }

    // Each entry from one ICON_ value, with the icons folder as the test wrote it.
    void entriesFromSettings_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("builtinImage");
        // The caption takes the file name as it is on disk, REPAIR.PNG, not as written in the
        // setting.
        QTest::newRow("png, name in another case") << 5 << "5, Repair, repair.png" << "5, Repair, REPAIR.PNG"
                                                   << "5, Repair" << false;
        QTest::newRow("bitmap") << 4 << "4, Masked, mask.bmp" << "4, Masked, mask.bmp" << "4, Masked" << false;
        QTest::newRow("icon of three sizes") << 6 << "6, Sizes, SIZES.ICO" << "6, Sizes, sizes.ico" << "6, Sizes" << false;
        QTest::newRow("own icon for 2") << 2 << "2, Lab, mask.bmp" << "2, Lab, mask.bmp" << "2, Lab" << false;
        // An unusable file drops the whole value, description too: entry 1 returns to its built-in
        // caption, unused entry 7 to "#7".
        QTest::newRow("missing file, 1") << 1 << "1, Gone, gone.png" << "1, Out" << "1, Out" << true;
        QTest::newRow("missing file, 7") << 7 << "7, Gone, gone.png" << "#7" << "7" << true;
        QTest::newRow("broken icon, 2") << 2 << "2, Bad, broken.ico" << "2, Calibration" << "2, Calibration" << true;
        QTest::newRow("broken bitmap, 8") << 8 << "8, Bad, broken.bmp" << "#8" << "8" << true;
        // A value with only a number and a description is treated like one whose file is unusable.
        QTest::newRow("no file part") << 9 << "9, Nothing" << "#9" << "9" << true;
        // A comma typed into a description shifts the parts: "long" is then taken as the file name.
        QTest::newRow("comma in description") << 3 << "3, Out, long, repair.png" << "3, Other" << "3, Other" << true;
    }
    void entriesFromSettings()
    {
        QFETCH(int, n);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        QFETCH(QString, menu);
        QFETCH(bool, builtinImage);
        Section section;
        section[size_t(n)] = value;
        TStatusList list;
        list.load_status_icons(section, icons_);
        QCOMPARE(list.caption(n), caption);
        QCOMPARE(list.menu_caption(n), menu);
        QCOMPARE(samePicture(list.image(n), builtin_status_image(n)), builtinImage);
        // Every image ends up 16 by 16 whatever its source: the 24-pixel PNG, the bitmap, the
        // three-size icon or a built-in.
        QCOMPARE(list.image(n).size(), QSize(16, 16));
        QVERIFY(!TarnwickTypes::status_list_changed);
    }

    // Fuchsia is the transparent colour of a bitmap, whatever its size; other pixels stay.
    void bitmapFuchsiaIsTransparent_data()
    {
        QTest::addColumn<QString>("file");
        // The 32 by 32 bitmap is scaled to 16 and must still keep an exact red centre and fully
        // transparent corners.
        QTest::newRow("16 by 16, unchanged") << "mask.bmp";
        QTest::newRow("32 by 32, stretched") << "big.bmp";
    }
    void bitmapFuchsiaIsTransparent()
    {
        QFETCH(QString, file);
        TStatusList list;
        // Works on a list that was never loaded, and returns true when the file could be read.
        QVERIFY(list.set_listbox_icon(4, QStringLiteral("Masked"), icons_ + file));
        const QPixmap image = list.image(4);
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(qAlpha(pixel(image, 0, 0)), 0);
        QCOMPARE(qAlpha(pixel(image, 15, 15)), 0);
        QCOMPARE(pixel(image, 8, 8), qRgba(200, 0, 0, 255));
        // picture() shows the loaded bitmap too, not a built-in picture.
        QCOMPARE(pixel(list.picture(4), 8, 8), qRgba(200, 0, 0, 255));
    }

    // An icon file gives its 16 by 16 image, not the first one.
    void iconChoosesSixteen()
    {
        const QImage image = read_icon_file(icons_ + QStringLiteral("sizes.ico"));
        QCOMPARE(image.size(), QSize(16, 16));
        // The 16 by 16 entry is the second of three, so (3, 3) must carry its green, not the blue
        // of the first entry.
        QCOMPARE(QColor(image.pixel(3, 3)), QColor(0, 160, 0));
        // A broken or missing file gives a null image rather than any of its entries.
        QVERIFY(read_icon_file(icons_ + QStringLiteral("broken.ico")).isNull());
        QVERIFY(read_icon_file(icons_ + QStringLiteral("nothing.ico")).isNull());
    }

    // Through the dialog: the caption, menu caption and image change at once, and the change is remembered for the
    // next settings save; an unreadable file changes nothing.
    void changeAndRemove()
    {
        TStatusList list;
        list.load_status_icons(Section{}, icons_);
        QSignalSpy spy(&list, &TStatusList::entryChanged);
        // A failed change returns false and leaves caption, flag and signal count untouched.
        QVERIFY(!list.set_listbox_icon(5, QStringLiteral("Bad"), icons_ + QStringLiteral("broken.ico")));
        QCOMPARE(list.caption(5), QStringLiteral("#5"));
        QVERIFY(!TarnwickTypes::status_list_changed);
        QVERIFY(list.set_listbox_icon(5, QStringLiteral("Repair"), icons_ + QStringLiteral("REPAIR.PNG")));
        // The caption takes only the file name, not the folder given in the path.
        QCOMPARE(list.caption(5), QStringLiteral("5, Repair, REPAIR.PNG"));
        QCOMPARE(list.menu_caption(5), QStringLiteral("5, Repair"));
        QCOMPARE(list.icons_section()[5], QStringLiteral("5, Repair, REPAIR.PNG"));
        QVERIFY(TarnwickTypes::status_list_changed);
        QCOMPARE(spy.size(), 1);

        list.remove_entry(2);
        QCOMPARE(list.caption(2), QStringLiteral("#2"));
        // A removed entry keeps its number and comma in the menu, unlike a fresh unused entry,
        // which shows "2".
        QCOMPARE(list.menu_caption(2), QStringLiteral("2, "));
        QVERIFY(samePicture(list.image(2), blank_picture()));
        QCOMPARE(list.icons_section()[2], QString());   // the next start shows "2, Calibration" again
    }

    void descriptionWithCommaRefused()
    {
        QVERIFY(TStatusList::valid_description(QStringLiteral("Out long")));
        // A comma would split the stored value into extra parts, as the comma row of
        // entriesFromSettings shows.
        QVERIFY(!TStatusList::valid_description(QStringLiteral("Out, long")));
    }

    // The status table for reports: one row per entry in use, whichever gage the master stands on.
    void iconDataset()
    {
        Section section;
        section[5] = QStringLiteral("5, Repair, repair.png");
        TStatusList list;
        list.load_status_icons(section, icons_);
        // Entry 2 is then no longer in use, so it must have no row.
        list.remove_entry(2);
        Dataset icons;
        icons.setFieldDefs({{QStringLiteral("id"), Field::Integer, 0, false},
                            {QStringLiteral("StatusNumber"), Field::Integer, 0, false},
                            {QStringLiteral("Description"), Field::Text, 70, false},
                            {QStringLiteral("IconFile"), Field::Text, 100, false}});
        // Indexed on StatusNumber, so iteration runs in status order.
        icons.setIndexFieldNames(QStringLiteral("StatusNumber"));
        for (int pass = 0; pass < 2; ++pass) {   // a second fill replaces the first
            fill_icon_dataset(list, icons);
            QStringList rows;
            for (icons.first(); !icons.eof(); icons.next())
                rows << icons.fieldByName(QStringLiteral("StatusNumber")).asString() + QLatin1Char('|')
                            + icons.fieldByName(QStringLiteral("Description")).asString() + QLatin1Char('|')
                            + icons.fieldByName(QStringLiteral("IconFile")).asString();
            // One row per entry in use: 0, 1, 3 and 5. Descriptions lose their number, built-in
            // entries have no file, and entry 5 shows the name as on disk. Equal rows on the
            // second pass show nothing was added twice.
            QCOMPARE(rows, QStringList({"0|In|", "1|Out|", "3|Other|", "5|Repair|REPAIR.PNG"}));
        }
    }
};

QTEST_MAIN(TestStatusList)
#include "tst_statuslist.moc"
