// Hostile and broken files in the shared user data folder: sizes no screen has, settings and layout files planted
// as symbolic links, user names too long for a file name, and filters that would backtrack. Each gives its stated
// outcome, and nothing outside the user data folder changes.
#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/data/SettingsFile.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/layouts/GridLayouts.h"
#include "app/ui/layouts/MainLayouts.h"
#include "app/ui/MainUnit.h"
#include "platform/grid/GridView.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/layouts/LayoutFixture.h"
#include "tests/support/TestFiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray bytes_of(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<QStandardItemModel> text_model(const QStringList &texts)
{
    auto model = std::make_unique<QStandardItemModel>(int(texts.size()), 1);
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("gagesn"), Qt::DisplayRole);
    for (int r = 0; r < texts.size(); ++r)
        model->setData(model->index(r, 0), texts[r]);
    return model;
}

}  // namespace

class TestHostileLayouts : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QMap<QString, QByteArray> outside_;   // every file outside the user data folder, with its contents
    QList<seam::Question> messages_;

    QString outsidePath(const QString &name) const { return dir_->filePath(name); }

    QMap<QString, QByteArray> outsideFiles() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(dir_->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.startsWith(ProductCodes::UserDataPath))
                files.insert(path, bytes_of(path));
        }
        return files;
    }

private slots:
    void init()
    {
        dir_ = layoutfixture::freshUserData();
        testfiles::writeFile(outsidePath(QStringLiteral("victim.txt")), "another user's file\n");
        testfiles::writeFile(outsidePath(QStringLiteral("home/.profile")), "PATH=/usr/bin\n");
        outside_ = outsideFiles();
        messages_.clear();
        seam::setAnswerer([this](const seam::Question &question, QString *) {
            messages_.append(question);
            return 1;
        });
    }
    void cleanup()
    {
        QCOMPARE(outsideFiles(), outside_);   // whatever the file held, nothing outside the folder changed
        seam::setAnswerer({});
        dir_.reset();
    }

    // Sizes are read with overflow checks and bounded by the screen (1280 x 1024 here); a value that cannot be
    // read keeps the default of 676 x 626. The window's own minimum is 600 x 600.
    void windowSizes_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QSize>("size");
        QTest::newRow("width beyond int") << QByteArray("WindowWidth=99999999999\r\nWindowHeight=700\r\n") << QSize(676, 700);
        QTest::newRow("height beyond int") << QByteArray("WindowWidth=900\r\nWindowHeight=99999999999\r\n") << QSize(900, 626);
        QTest::newRow("beyond 64 bits") << QByteArray("WindowWidth=999999999999999999999\r\n") << QSize(676, 626);
        QTest::newRow("wraps to 900 as int") << QByteArray("WindowWidth=4294968196\r\n") << QSize(676, 626);
        QTest::newRow("negative beyond int") << QByteArray("WindowHeight=-99999999999\r\n") << QSize(676, 626);
        QTest::newRow("int maximum") << QByteArray("WindowWidth=2147483647\r\nWindowHeight=2147483647\r\n") << QSize(1280, 1024);
        QTest::newRow("hexadecimal maximum") << QByteArray("WindowWidth=0x7FFFFFFF\r\n") << QSize(1280, 626);
        QTest::newRow("larger screen's size") << QByteArray("WindowWidth=3840\r\nWindowHeight=2160\r\n") << QSize(1280, 1024);
        QTest::newRow("not a number") << QByteArray("WindowWidth=12abc\r\nWindowHeight=\r\n") << QSize(676, 626);
        QTest::newRow("fits") << QByteArray("WindowWidth=1000\r\nWindowHeight=800\r\n") << QSize(1000, 800);
    }
    void windowSizes()
    {
        QFETCH(QByteArray, section);
        QFETCH(QSize, size);
        testfiles::writeFile(layout_file_path(1, QString()), "[Splitter]\r\n" + section);
        TMainForm form;
        form.show();   // the show handler reads the layout
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), size);
        QCOMPARE(form.grab().size(), size);   // a window that can be painted
    }

    // A settings or layout file that is a symbolic link is not written: refused with a message naming the file.
    void symbolicLinksAreNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("target");
        QTest::newRow("settings file") << "Tarnwick.ini" << "victim.txt";
        QTest::newRow("window layout, nobody logged in") << "TarnwickGrid1.ini" << "victim.txt";
        QTest::newRow("grid layout") << "TarnwickGrid2chief.ini" << "home/.profile";
        QTest::newRow("grid layout to nowhere") << "TarnwickGrid3chief.ini" << "home/.bashrc";
    }
    void symbolicLinksAreNotWrittenThrough()
    {
        QFETCH(QString, file);
        QFETCH(QString, target);
        const QString link = ProductCodes::UserDataPath + file;
        QVERIFY(QFile::link(outsidePath(target), link));

        QString error;
        bool saved = true;
        if (file == QLatin1String("Tarnwick.ini")) {
            saved = save_settings_file(link, TarnwickSettings(), true, &error);
        } else if (file.startsWith(QLatin1String("TarnwickGrid1"))) {
            TMainForm form;   // the window's own save, at closing
            form.resize(700, 650);
            saved = save_window_layout(form);
            QCOMPARE(messages_.size(), 1);
            QCOMPARE(messages_.at(0).title, QStringLiteral("Layout could not be saved"));
            error = messages_.at(0).body;
        } else {
            const auto model = text_model({QStringLiteral("A-1")});
            saved = layoutfixture::FourViews(model.get()).layouts().store(QStringLiteral("chief"), &error);
        }
        QVERIFY(!saved);
        QVERIFY2(error.contains(link), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());   // left as it was, pointing where it pointed
        QCOMPARE(QFileInfo(link).symLinkTarget(), outsidePath(target));
    }

    // The file name stays within 255 bytes, is the same at every start, differs between names, and works.
    void longUserNamesKeepTheirLayouts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("other");   // a name that must get another file
        const QString cjk30 = QString(29, QChar(0x6E2C)) + QChar(0x91CF);
        QTest::newRow("30 CJK") << cjk30 << QString(cjk30).replace(29, 1, QChar(0x91CE));
        const QString cjk50 = QString(50, QChar(0x5DE5));
        QTest::newRow("50 CJK, differing at the end") << cjk50 << QString(cjk50).replace(49, 1, QChar(0x5DE6));
        QString emoji;
        for (int i = 0; i < 25; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x94\xA7");   // 25 characters of 4 bytes, 50 UTF-16 units
        QTest::newRow("4-byte characters") << emoji << emoji.left(48);
        QTest::newRow("50 percent signs") << QString(50, u'%') << QString(49, u'%');
        QTest::newRow("plain 50") << QString(50, u'x') << QString(49, u'x');
    }
    void longUserNamesKeepTheirLayouts()
    {
        QFETCH(QString, user);
        QFETCH(QString, other);
        const QString path = layout_file_path(4, user);
        QVERIFY(QFileInfo(path).fileName().toUtf8().size() <= 255);
        QCOMPARE(layout_file_path(4, user), path);
        QVERIFY(layout_file_path(4, other) != path);
        QCOMPARE(QFileInfo(path).absolutePath() + u'/', ProductCodes::UserDataPath);

        const auto model = text_model({QStringLiteral("A-1"), QStringLiteral("B-2")});
        layoutfixture::FourViews before(model.get());
        before.views[3].setColumnWidth(0, 177);
        before.views[3].setColumnFilter(0, QStringLiteral("B"));
        QString error;
        QVERIFY2(before.layouts().store(user, &error), qPrintable(error));
        QVERIFY(QFileInfo::exists(path));

        layoutfixture::FourViews after(model.get());   // the next start
        after.layouts().restore(user);
        QCOMPARE(after.views[3].columnWidth(0), 177);
        QCOMPARE(after.views[3].visibleSourceRows(), std::vector<int>{1});
    }

    // A filter saved in a layout is matched without backtracking, so restoring it over long texts at login ends
    // at once, with the right rows; "*" and "?" match "/" too.
    void filtersFromLayouts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<std::vector<int>>("rows");
        QTest::newRow("stars over 10,000 characters") << "*a*a*a*a*b" << std::vector<int>{1};
        QTest::newRow("star across a slash") << "O'Brien*Nm" << std::vector<int>{2};
        QTest::newRow("question mark is a slash") << "*20?100*" << std::vector<int>{2};
    }
    void filtersFromLayouts()
    {
        QFETCH(QString, filter);
        QFETCH(std::vector<int>, rows);
        const QString as(10000, u'a');
        const auto model = text_model({as, as + u'b', QStringLiteral("O'Brien-1 20/100 Nm")});
        layoutfixture::FourViews before(model.get());
        before.views[0].setColumnFilter(0, filter);
        QVERIFY(before.layouts().store(QStringLiteral("chief")));

        layoutfixture::FourViews after(model.get());   // the next login
        after.layouts().restore(QStringLiteral("chief"));
        QCOMPARE(after.views[0].visibleSourceRows(), rows);
    }
};

QTEST_MAIN(TestHostileLayouts)
#include "tst_hostile_layouts.moc"
