/*
 * The icon dialog lets the user pick a file from the icons folder and a description for one entry
 * of the shared status list. Building the dialog also runs FormCreate once. FormCreate loads the
 * status list from the settings' Icons section, hooks the main window's grids to it and fills the
 * icon dataset, then sets icon_form_ready. Each time the dialog shows, FormActivate reloads the
 * file list, and choosing a row previews that file. change_status_entry drives the dialog for
 * entry n through run_icon_dialog, checks the chosen file and description, applies them to the
 * list, and refills the dataset.
 */
#include "app/ui/dialogs/IconUnit.h"

#include "app/ui/layouts/GridColumnSetup.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/FieldKinds.h"
#include "app/data/SettingsFile.h"
#include "app/data/StatusList.h"
#include "app/data/StatusPictures.h"
#include "app/ui/MainWindowServices.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TIconForm::TIconForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("IconForm"));
    setWindowTitle(QStringLiteral("Icons"));
    auto make_label = [this](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    Label2 = make_label("Label2", QStringLiteral("Icon #"));
    Label3 = make_label("Label3", QString());
    Label1 = make_label("Label1", QStringLiteral("Select image file for icon"));
    Label4 = make_label("Label4", QStringLiteral("Description:"));
    Image1 = make_label("Image1", QString());
    // The preview is the same square size as the grids' status pictures. Scaled contents stretches
    // the pixmap to fill it.
    Image1->setFixedSize(status_picture_size, status_picture_size);
    Image1->setScaledContents(true);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    DescriptionEdit = new QLineEdit(this);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label2, 0, 0);
    layout->addWidget(Label3, 0, 1);
    layout->addWidget(Label1, 1, 0, 1, 3);
    layout->addWidget(FileListBox1, 2, 0, 1, 2);
    layout->addWidget(Image1, 2, 2, Qt::AlignTop);
    layout->addWidget(Label4, 3, 0);
    layout->addWidget(DescriptionEdit, 3, 1, 1, 2);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(BitBtn1, QDialogButtonBox::AcceptRole);
    buttons->addButton(BitBtn2, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons, 4, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Reacting to row changes rather than mouse clicks means a keyboard selection also updates the
    // preview.
    connect(FileListBox1, &QListWidget::currentRowChanged, this, [this] { FileListBox1Click(); });
    // The dialog gets a fixed size: at least 300 by 280, or larger if the layout needs more room.
    setFixedSize(sizeHint().expandedTo(QSize(300, 280)));
    FormCreate();
}

QString TIconForm::icons_folder()
{
    QString folder = Connection::findFileWithoutCase(ProductCodes::UserDataPath + QStringLiteral("icons"));
    return folder + QLatin1Char('/');
}

void TIconForm::FormCreate()
{
    // The status list is created only when none exists yet. Later calls load into the same shared
    // list.
    if (!status_list)
        status_list = new TStatusList;
    const TarnwickSettings settings = read_settings_file(settings_file_path());
    status_list->load_status_icons(settings.Icons, icons_folder());
    follow_status_images(*status_list);
    if (DataModule1) {
        // A database error is shown as a message and does not stop the ready flag from being set,
        // so the dialog stays usable without the dataset.
        try {
            fill_icon_dataset(*status_list, DataModule1->IconDataset);
        } catch (const DbError &error) {
            message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
        }
    }
    // Until this flag is set, FileListBox1Click ignores row changes, so no preview is attempted
    // while start-up is still running.
    icon_form_ready = true;
}

// The files of the icons folder, read again each time the dialog shows; the preview starts empty.
void TIconForm::FormActivate()
{
    // Clearing resets the current row, and selected_file is then "", so the click handler draws no
    // preview.
    FileListBox1->clear();
    const QDir folder(icons_folder());
    if (folder.exists())
        FileListBox1->addItems(folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    Image1->clear();
}

void TIconForm::showEvent(QShowEvent *event)
{
    // The list is filled before the base show, so it is already loaded when the window appears.
    FormActivate();
    QDialog::showEvent(event);
}

QString TIconForm::selected_file() const
{
    const QListWidgetItem *item = FileListBox1->currentItem();
    return item ? icons_folder() + item->text() : QString();
}

void TIconForm::FileListBox1Click()
{
    if (!icon_form_ready || selected_file().isEmpty())
        return;
    // The file is read and then scaled to the status picture size before it is shown.
    Image1->setPixmap(fit_status_picture(read_icon_file(selected_file())));
}

void change_status_entry(int n)
{
    // n must lie in 0..TStatusList::count-1. For example, with 10 entries, n = 10 does nothing. A
    // missing dialog or list also does nothing.
    if (n < 0 || n >= TStatusList::count || !IconForm || !status_list)
        return;
    // Label3 shows the number of the entry being changed.
    IconForm->Label3->setText(QString::number(n));
    // Goes through run_icon_dialog rather than exec(), so tests can supply the result without a
    // click.
    if (run_icon_dialog(*IconForm) != QDialog::Accepted)
        return;
    const QString file = IconForm->selected_file();
    if (file.isEmpty())
        return;
    const QString description = IconForm->DescriptionEdit->text();
    // The description is checked before anything changes, so a refused one leaves the entry as it
    // was.
    if (!TStatusList::valid_description(description)) {
        message_box(QStringLiteral("Description Not Changed"),
                    QStringLiteral("A status description cannot contain a comma."), mkInformation);
        return;
    }
    // set_listbox_icon returns false for a file it cannot use. The message then shows the file,
    // followed by a CRLF and the reason.
    if (!status_list->set_listbox_icon(n, description, file)) {
        message_box(QStringLiteral("Icon Not Changed"), file + QStringLiteral("\r\nis not a picture file."),
                    mkInformation);
        return;
    }
    // Refilled after a successful change, so the dataset holds the new entry.
    if (DataModule1)
        fill_icon_dataset(*status_list, DataModule1->IconDataset);
}

void follow_status_images(const TStatusList &list)
{
    if (!MainWindow)
        return;
    // apply re-runs setup_icon_columns on the Overdue, Find Gage and Check-In grid views.
    auto apply = [] {
        for (GridView *view : {MainWindow->cxOverdueGridDBTableView1, MainWindow->cxFindGageGridDBTableView1,
                               MainWindow->cxCheckinGridDBTableView1})
            setup_icon_columns(view);
    };
    apply();
    // MainWindow is the context object, so these connections end when the window is destroyed. The
    // columns are set up again after every entry change and every reload.
    QObject::connect(&list, &TStatusList::entryChanged, MainWindow, apply);
    QObject::connect(&list, &TStatusList::loaded, MainWindow, apply);
}
