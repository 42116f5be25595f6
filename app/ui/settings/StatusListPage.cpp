/*
 * Shows the status list on the Status page of the settings and keeps it current: one list row per
 * entry of TStatusList, each showing that entry's caption and picture. The rows are created once
 * and refreshed on the list's entryChanged signal (one row) or loaded signal (all rows). A double
 * click hands the current row to change_status_entry, and Remove takes the selected entry out of
 * the list, then rebuilds the icon dataset. install_status_page puts the page into the frame's
 * StatusListHolder.
 */
#include "app/ui/settings/StatusListPage.h"

#include "app/data/DataUnit1.h"
#include "app/data/StatusList.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/dialogs/IconUnit.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/security/SecurityFormUnit.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TStatusListPage::TStatusListPage(TStatusList &list, QWidget *parent) : QWidget(parent), list_(list)
{
    setObjectName(QStringLiteral("SettingsStatus"));
    HeaderLabel = new QLabel(QStringLiteral("Double Click on item to  change icon"), this);
    HeaderLabel->setObjectName(QStringLiteral("AdvSmoothListBox1Header"));
    AdvSmoothListBox1 = new QListWidget(this);
    AdvSmoothListBox1->setObjectName(QStringLiteral("AdvSmoothListBox1"));
    AdvSmoothListBox1->setIconSize(QSize(16, 16));
    BitBtn1 = new QPushButton(QStringLiteral("Remove"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HeaderLabel);
    layout->addWidget(AdvSmoothListBox1, 1);
    layout->addWidget(BitBtn1, 0, Qt::AlignLeft);

    // Blank rows are created first, so show_entry finds a row at every index. An index past the
    // last row makes item() return null, and show_entry then does nothing.
    for (int n = 0; n < TStatusList::count; ++n) {
        AdvSmoothListBox1->addItem(QString());
        show_entry(n);
    }
    connect(&list_, &TStatusList::entryChanged, this, &TStatusListPage::show_entry);
    connect(&list_, &TStatusList::loaded, this, [this] {
        for (int n = 0; n < TStatusList::count; ++n)
            show_entry(n);
    });
    connect(AdvSmoothListBox1, &QListWidget::itemDoubleClicked, this, [this] { AdvSmoothListBox1DblClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TStatusListPage::show_entry(int n)
{
    if (QListWidgetItem *item = AdvSmoothListBox1->item(n)) {
        item->setText(list_.caption(n));
        item->setIcon(QIcon(list_.picture(n)));
    }
}

void TStatusListPage::AdvSmoothListBox1DblClick()
{
    change_status_entry(AdvSmoothListBox1->currentRow());
}

void TStatusListPage::BitBtn1Click()
{
    // The list's current row is the first one as soon as it has the focus, selected or not: only a selected
    // status is removed.
    const QList<QListWidgetItem *> selected = AdvSmoothListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    // The row of the first selected item is the entry removed; the list allows at most one
    // selected item.
    list_.remove_entry(AdvSmoothListBox1->row(selected.first()));
    // The icon dataset is refreshed only when the data module exists; the list entry is removed
    // either way.
    if (DataModule1)
        fill_icon_dataset(list_, DataModule1->IconDataset);
}

TStatusListPage *install_status_page(MainWindowServices &form, TStatusList &list)
{
    // Parented to the settings frame, then placed in its StatusListHolder with a stretch of 1, so
    // it takes the free height.
    auto *page = new TStatusListPage(list, form.Frame11);
    form.Frame11->StatusListHolder->addWidget(page, 1);
    register_controls(page);
    return page;
}
