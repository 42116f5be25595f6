// The settings view and the ribbon at the window's default size (676 by 626), in English and German, in each
// theme: every page shows all of its controls whole, without scrolling, and the ribbon shows every page tab whole
// with the window title beside them. Each page is saved as a picture to look at. The pages are laid out for the
// fonts the project installs (DejaVu, Liberation); with taller fonts (Noto's line height) a page may scroll, but only
// as far as its controls at their least height need, and every control is still whole on the page. An emptied
// "First Year" of the label colours shows the year it stands for after the save.
#include "tests/app/settings/FrameFixture.h"
#include "tests/support/TestOutput.h"

#include "app/ui/MainUnit.h"
#include "app/ui/settings/Themes.h"
#include "platform/grid/GridView.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>

namespace {

const char *const kThemeNames[] = {"blue", "silver", "black"};
const QString kShippedGerman = QStringLiteral(TARNWICK_SOURCE_DIR "/data/German.lang");

// What the user reads on a control: its text must fit in it.
QString shown_text(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *box = qobject_cast<const QGroupBox *>(w))
        return box->title();
    return {};
}

// Whether the interface font is one the pages are laid out for.
bool laidOutFont(const QWidget *w)
{
    const QString family = QFontInfo(w->font()).family();
    return family.startsWith(QLatin1String("DejaVu")) || family.startsWith(QLatin1String("Liberation"));
}

// Why the control is cut, or empty when it is whole: it lies in the visible part of the page (on a page that scrolls:
// in the page), and a label, button, check box or group is at least as wide as its text needs.
QString cut(QWidget *w, QScrollArea *area)
{
    QWidget *page = area->verticalScrollBar()->isVisible() ? area->widget() : area->viewport();
    const QRect visible = page->rect();
    const QRect at(w->mapTo(page, QPoint(0, 0)), w->size());
    if (!visible.contains(at))
        return QStringLiteral("outside the page: %1,%2 %3x%4 in %5x%6")
            .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).arg(visible.width()).arg(visible.height());
    const auto *label = qobject_cast<const QLabel *>(w);
    if (label && label->wordWrap())
        return label->height() >= label->heightForWidth(label->width()) ? QString() : QStringLiteral("wrapped text cut");
    const QString text = shown_text(w);
    if (text.isEmpty())
        return {};
    int needed = w->sizeHint().width();
    if (qobject_cast<const QGroupBox *>(w))
        needed = w->fontMetrics().horizontalAdvance(text) + 16;
    return w->width() >= needed ? QString() : QStringLiteral("text cut: %1 of %2 pixels").arg(w->width()).arg(needed);
}

}  // namespace

class SettingsLookTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { fx.finish(); }
    void firstYearAfterSave_data();
    void firstYearAfterSave();
    void defaultSize_data();
    void defaultSize();

private:
    FrameFixture fx;
};

void SettingsLookTest::firstYearAfterSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // what the edit shows after the save
    QTest::addColumn<int>("year");        // the first year of the colour cycle
    QTest::newRow("emptied") << "" << "2011" << 2011;
    QTest::newRow("a year in range") << "2030" << "2030" << 2030;
    QTest::newRow("before the range: kept, cycle from 2011") << "1999" << "1999" << 2011;
}

// The label colours' "First Year" after Save and Close: an emptied edit shows the year the cycle starts from.
void SettingsLookTest::firstYearAfterSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, year);
    QVERIFY(fx.prepare("[Tarnwick]\r\nAutoLogin=0\r\nUseColorLabels=1\r\nStartYearColor=2024\r\n"));
    QVERIFY(fx.start());
    TFrame1 *f = fx.frame();
    QCOMPARE(f->MaskEdit1->text(), QStringLiteral("2024"));
    f->MaskEdit1->setText(typed);
    f->LabelsSaveButton->click();
    QCOMPARE(f->MaskEdit1->text(), shown);
    QCOMPARE(int(TarnwickTypes::start_year), year);
}

void SettingsLookTest::defaultSize_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<int>("theme");
    for (const bool german : {false, true})
        for (int theme = thBlue; theme <= thBlack; ++theme)
            QTest::addRow("%s, %s", german ? "German" : "English", kThemeNames[theme]) << german << theme;
}

void SettingsLookTest::defaultSize()
{
    QFETCH(bool, german);
    QFETCH(int, theme);
    const QByteArray ini = "[Tarnwick]\r\nStyle=" + QByteArray::number(theme) + "\r\nPrefixString=GX\r\n"
                           "SMTPServer=mail.example.com\r\nSMTPPass=secret\r\nOverDueReport=overdue.fr3\r\n"
                           "UseColorLabels=1\r\n"
                           + (german ? QByteArray("LanguageFile=German.lang\r\n") : QByteArray())
                           + "[Icons]\r\nICON_4=4, Repair, repair.png\r\n";
    QVERIFY(fx.prepare(ini.constData()));
    QVERIFY(QFile::copy(kShippedGerman, fx.folder() + QStringLiteral("German.lang")));
    testfiles::writeFile(fx.folder() + QStringLiteral("calscript.bas"), "' default calibration script\nprint 1\n");
    QVERIFY(fx.start());
    MainForm->resize(676, 626);
    QTRY_COMPARE(MainForm->size(), QSize(676, 626));
    QCoreApplication::processEvents();
    const QString shots = testoutput::folder();
    QDir().mkpath(shots);
    const QString stem = shots + QStringLiteral("%1-%2-").arg(german ? "de" : "en", kThemeNames[theme]);

    // The ribbon: every tab whole, no scroll buttons, and the window title readable beside them.
    QTabBar *tabs = MainForm->AdvToolBarPager1->tabBar();
    QVERIFY(MainForm->grab().save(stem + QStringLiteral("ribbon.png")));
    if (german)
        QCOMPARE(tabs->tabText(4), QStringLiteral("Rückgabe"));
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i);
        QVERIFY2(tabs->rect().contains(tab), qPrintable(tabs->tabText(i)));
        QVERIFY2(tab.width() >= tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)), qPrintable(tabs->tabText(i)));
    }
    for (QToolButton *scroll : tabs->findChildren<QToolButton *>())
        QVERIFY2(!scroll->isVisible(), "the tabs scroll");
    auto *caption = MainForm->AdvToolBarPager1->findChild<QLabel *>(QStringLiteral("RibbonCaption"));
    QVERIFY(caption);
    QCOMPARE(caption->text(), MainForm->windowTitle());   // whole, not shortened
    QVERIFY2(caption->width() >= caption->fontMetrics().horizontalAdvance(caption->text()),
             qPrintable(QString::number(caption->width())));

    fx.openView();
    TFrame1 *f = fx.frame();
    for (QToolButton *item : f->items) {
        if (!item->isCheckable())
            continue;   // command items open no page
        item->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        auto *area = qobject_cast<QScrollArea *>(f->AdvPolyPagerPages->currentWidget());
        QVERIFY2(area, qPrintable(item->objectName()));
        const QString page = item->objectName();
        QVERIFY(MainForm->grab().save(stem + page + QStringLiteral(".png")));
        QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(page + QStringLiteral(": scrolls sideways")));
        if (laidOutFont(area->widget()) || !area->verticalScrollBar()->isVisible()) {
            QVERIFY2(!area->verticalScrollBar()->isVisible(),
                     qPrintable(page + QStringLiteral(": scrolls up and down")));
        } else {
            // Another font: it scrolls because the controls at their least height need more than the window has.
            QVERIFY2(area->widget()->minimumSizeHint().height() > area->viewport()->height(),
                     qPrintable(page + QStringLiteral(": scrolls though its controls would fit")));
            QCOMPARE(area->widget()->height(), qMax(area->widget()->minimumSizeHint().height(),
                                                    area->viewport()->height()));
        }
        int checked = 0;
        for (QWidget *w : area->widget()->findChildren<QWidget *>()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))
                || !w->isVisibleTo(area->widget()))
                continue;
            const QString why = cut(w, area);
            QVERIFY2(why.isEmpty(), qPrintable(page + QLatin1Char(' ') + w->objectName() + QStringLiteral(": ") + why));
            ++checked;
        }
        QVERIFY2(checked > 3, qPrintable(page));
        // The list item itself shows its caption whole.
        QVERIFY2(item->width() >= item->fontMetrics().horizontalAdvance(item->text()), qPrintable(page));
    }
}

QTEST_MAIN(SettingsLookTest)
#include "tst_settings_look.moc"
