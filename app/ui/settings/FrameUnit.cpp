// The settings frame: its list of items and pages, the commands of the list, the "Save and Close" buttons and the
// buttons whose work is done elsewhere (security, reports, database administration, e-mail).
#include "app/ui/settings/FrameUnit.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/common/ShellOpen.h"
#include "app/data/OverdueQuery.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/settings/AboutUnit.h"
#include "app/ui/Commands.h"
#include "app/ui/settings/ComputerInfo.h"
#include "app/ui/settings/FrameBuild.h"
#include "app/ui/FrameHooks.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/mail/OverdueEmail.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "platform/db/DbError.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/system/DialogSeam.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>


using namespace framebuild;

namespace {

// Becomes null by itself once the frame is destroyed, so settings_frame() then returns null
// instead of a dangling pointer; the most recently constructed frame is the one it holds.
QPointer<TFrame1> the_frame;

// The "User Data Path:" label hands its mouse-up, with the keys held, to the frame.
class MouseUpFilter : public QObject
{
public:
    MouseUpFilter(QObject *parent, std::function<void(Qt::KeyboardModifiers)> handler)
        : QObject(parent), handler_(std::move(handler)) {}

protected:
    // The handler gets the keyboard modifiers held at release, so the receiver can react only to,
    // for example, a Ctrl-release.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            handler_(static_cast<QMouseEvent *>(event)->modifiers());
        // The event is not consumed: the label still gets its own mouse-up after the handler has
        // run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Qt::KeyboardModifiers)> handler_;
};

// Wraps a built page in a frameless scroll area named after the page plus "Scroll", so a page
// taller than the view can scroll, and the area can still be found by name.
QWidget *scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setWidget(page);
    // Resizable, so the page stretches to the area's width and scroll bars appear only when the
    // page is larger than the view.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// An empty std::function throws when it is called, so a hook that was never assigned is skipped
// rather than called.
void run_hook(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

}  // namespace

TFrame1 *settings_frame()
{
    return the_frame;
}

TFrame1::TFrame1(MainWindowServices &form, QWidget *parent) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("Frame11"));
    // Registered before the pages are built, so settings_frame() already returns this frame while
    // build_list runs.
    the_frame = this;
    // The page builders create the controls that connect_buttons and bind_live_copy wire up, so
    // the list must be built first.
    build_list();
    connect_buttons();
    bind_live_copy();
}

// ---------------------------------------------------------------------------------------------------------------
// The list and its pages.

void TFrame1::build_list()
{
    AdvPolyPager1 = named(new QWidget, "AdvPolyPager1");
    AdvPolyPagerPages = named(new QStackedWidget, "AdvPolyPagerPages");
    auto *list = new QVBoxLayout(AdvPolyPager1);
    list->setContentsMargins(4, 4, 4, 4);
    list->setSpacing(2);

    // One row of the list: button name and caption, the page's object name (null for a command
    // with no page), the member function that builds the page (null for a command item or an empty
    // page), and the member pointer that receives the button.
    struct Item
    {
        const char *name;
        const char *caption;
        const char *page;
        QWidget *(TFrame1::*build)();
        QToolButton *TFrame1::*member;
    };
    // The list in its order; command items have an empty page (Exit none).
    using F = TFrame1;
    const Item defs[] = {
        {"SettingsDatabase", "Settings - Database", "SettingsDatabasePage", &F::build_database_page,
         &F::SettingsDatabase},
        {"SettingsCalibration", "Settings - Calibration", "SettingsCalibrationPage", &F::build_calibration_page,
         &F::SettingsCalibration},
        {"SettingsReports", "Settings - Reports", "SettingsReportsPage", &F::build_reports_page,
         &F::SettingsReports},
        {"SettingsTables", "Settings - Tables", "SettingsTablesPage", &F::build_tables_page,
         &F::SettingsTables},
        {"SettingsStatus", "Settings - Status", "SettingsStatusPage", &F::build_status_page,
         &F::SettingsStatus},
        {"SettingsLabels", "Settings - Labels", "LabelsPage", &F::build_labels_page,
         &F::SettingsLabels},
        {"SettingsOther", "Settings - Other", "SettingsOtherPage", &F::build_other_page,
         &F::SettingsOther},
        {"TarnwickHelp", "Tarnwick Help", "TarnwickHelpPage", nullptr,
         &F::TarnwickHelp},
        {"ReportHelp", "Report Help", "RepotrHelpPage", nullptr,
         &F::ReportHelp},
        {"AboutItem", "About", "AboutPAge", nullptr,
         &F::AboutItem},
        {"SecurityButton", "Security", "AdvPolyPage1", &F::build_security_page,
         &F::SecurityButton},
        {"ExitItem", "Exit Tarnwick", nullptr, nullptr,
         &F::ExitItem},
    };
    // Command items with a page name still get an empty placeholder page, so a button's index in
    // items stays equal to its page's index in AdvPolyPagerPages. Only Exit, the last row, has no
    // page, so no index shifts.
    for (const Item &def : defs) {
        auto *item = named(new QToolButton, def.name);
        item->setText(QString::fromLatin1(def.caption));
        // Only items that build a page are checkable and mutually exclusive, so clicking Help,
        // About or Exit never moves the check mark off the current page.
        item->setCheckable(def.build != nullptr);
        item->setAutoExclusive(def.build != nullptr);
        item->setToolButtonStyle(Qt::ToolButtonTextOnly);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        item->setMinimumHeight(28);
        // Taken before the append, so it is the position the button will have in items, for
        // example 0 for SettingsDatabase and 11 for ExitItem.
        const int index = int(items.size());
        connect(item, &QToolButton::clicked, this, [this, index] { select_item(index); });
        list->addWidget(item);
        items << item;
        // Stores the new button in its named member, for example SettingsDatabase, through the
        // member pointer in the table row.
        this->*def.member = item;
        if (def.page) {
            QWidget *page = def.build ? (this->*def.build)() : new QWidget;
            // Named before scrolled() runs, because the scroll area takes its own name from the
            // page's name.
            page->setObjectName(QLatin1String(def.page));
            AdvPolyPagerPages->addWidget(def.build ? scrolled(page) : page);
        }
    }
    list->addStretch(1);
    AdvPolyPager1->setFixedWidth(190);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AdvPolyPager1);
    layout->addWidget(AdvPolyPagerPages, 1);
    // Checks SettingsDatabase and shows page 0.
    select_item(0);   // the frame opens on its first page

    // All six "Save and Close" buttons run the same save handler, whichever page they sit on.
    for (QPushButton *save : save_buttons())
        commands::connect(save, this, [this] { SettingsDatabaseSaveButtonClick(); });
    // The filter is parented to the label, so it is deleted together with the label.
    Label11->installEventFilter(new MouseUpFilter(Label11, [this](Qt::KeyboardModifiers m) { Label11MouseUp(m); }));
}

void TFrame1::select_item(int index)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= items.size())
        return;
    QToolButton *item = items[index];
    // Command items run their command and return before the check mark or the shown page change,
    // so the view stays on the page it showed before.
    if (item == TarnwickHelp)
        return TarnwickHelpItemClick();
    if (item == ReportHelp)
        return ReportHelpItemClick();
    if (item == AboutItem)
        return AboutItemClick();
    if (item == ExitItem)
        return ExitItemClick();
    item->setChecked(true);
    AdvPolyPagerPages->setCurrentIndex(index);
}

// A page whose item the permissions hide is not shown: the first page still listed opens instead.
void TFrame1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page index is also an item index, because the list and the pages line up. If the current
    // page's item is visible, nothing changes.
    if (!items[current_page_index()]->isHidden())
        return;
    // The first visible, checkable item wins. If every page item is hidden, the current page stays
    // as it is.
    for (int i = 0; i < items.size(); ++i)
        if (!items[i]->isHidden() && items[i]->isCheckable())
            return select_item(i);
}

int TFrame1::current_page_index() const
{
    return AdvPolyPagerPages->currentIndex();
}

QList<QPushButton *> TFrame1::save_buttons() const
{
    return {SettingsDatabaseSaveButton, CalibrationSaveButton, ReportsSaveButton, LabelsSaveButton, AeroBitBtn9,
            AeroBitBtn11};
}

void TFrame1::close_view()
{
    // Clicking the File button toggles its menu closed. When the menu is not open, nothing is
    // clicked, so calling this twice does no harm.
    if (form_.AdvToolBarPager1->isApplicationMenuOpen())
        form_.AdvToolBarPager1->fileButton()->click();
}

// ---------------------------------------------------------------------------------------------------------------
// Handlers.

void TFrame1::SettingsDatabaseSaveButtonClick()
{
    // Stays false when the save throws a DbError, so the view stays open and the error message is
    // shown instead.
    bool saved = false;
    try {
        saved = Save_Database_Settings();
    } catch (const DbError &error) {
        // A displayed-field row the database refused: the edit stays pending and the view open.
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
    if (saved)
        close_view();
    // Runs whether or not the save succeeded, with 1, 2 or 3 from the radios or 0 when none is
    // selected.
    compute_overdue_horizon(overdue_choice());
}

void TFrame1::TeEffectSpeedButton2Click()
{
    const QString file = seam::chooseFile(QStringLiteral("Access Database File"),
                                          QStringLiteral("Access Database (*.mdb)"), ProductCodes::UserDataPath);
    // An empty result means the dialog was cancelled, so the field keeps its old path.
    if (!file.isEmpty())
        AccessDatabaseFile->setText(file);
}

void TFrame1::TeEffectSpeedButton1Click()
{
    const QString file = seam::chooseFile(QStringLiteral("DSN File"), QStringLiteral("All Files (*)"),
                                          ProductCodes::UserDataPath);
    if (!file.isEmpty())
        DSNFile->setText(file);
}

void TFrame1::OneDayBeforeRadioClick()
{
    compute_overdue_horizon(overdue_choice());
}

void TFrame1::TarnwickHelpItemClick()
{
    form_.show_help();
    close_view();
}

void TFrame1::ReportHelpItemClick()
{
    // The view closes first, so a message box or the opened document is not covered by the
    // settings view.
    close_view();
    // The report designer's own manual where one was laid in the folder; else the user guide at its reports section
    // (the ready-made set has the guide, not the manual).
    const QString path = ProductCodes::UserDataPath + QStringLiteral("ReportDesigner.pdf");
    const QString guide = ProductCodes::UserDataPath + QStringLiteral("TarnwickHelp.html");
    if (QFileInfo::exists(path))
        tell_shell_failure(path, ShellOpenDocument(path));
    else if (QFileInfo::exists(guide))
        tell_shell_failure(guide, ShellOpenDocumentAt(guide, QStringLiteral("reports-and-labels")));
    else
        message_box(QStringLiteral("Cannot Find Help File"), path, mkInformation);
}

void TFrame1::AboutItemClick()
{
    close_view();
    // When there is no About box, the view still closes but nothing is shown.
    if (AboutBox)
        seam::execDialog(*AboutBox);
}

void TFrame1::TeButton1Click()
{
    form_.show_help();
}

void TFrame1::Label11MouseUp(Qt::KeyboardModifiers modifiers)
{
    // A plain click does nothing. Only a release with Ctrl held shows the computer information.
    if (!(modifiers & Qt::ControlModifier))
        return;
    close_view();
    // The fields a crash report carries, shown without writing a report: how support asks for them.
    show_computer_info(&form_);
}

void TFrame1::ExitItemClick()
{
    // The view closes before the main window is asked to close.
    close_view();
    form_.close();
}

// The buttons whose work lives in other units.
void TFrame1::connect_buttons()
{
    // The pickers are crossed: AeroSpeedButton1 picks the Access file and AeroSpeedButton2 picks
    // the DSN file.
    connect(AeroSpeedButton1, &QToolButton::clicked, this, [this] { TeEffectSpeedButton2Click(); });
    connect(AeroSpeedButton2, &QToolButton::clicked, this, [this] { TeEffectSpeedButton1Click(); });
    // All three horizon radios run the same handler, which reads whichever radio is now selected.
    for (QRadioButton *radio : {OneDayBeforeRadio, oneWeekBeforeRadio, OneMonthBeforeRadio})
        commands::connect(radio, this, [this] { OneDayBeforeRadioClick(); });
    connect(AeroButton1, &QPushButton::clicked, this, [this] { TeButton1Click(); });
    commands::connect(SendEmailButton, this, [this] {
        // Cleared before sending, so the result of an earlier send is not left showing if this one
        // shows nothing.
        SendResultLabel->clear();
        QString shown;
        send_overdue_email(&shown);
        SendResultLabel->setText(shown);   // where the user is, as well as on the status bar
    });
    commands::connect(LoginButton, this, [] { LoginButtonClick(); });
    commands::connect(LogoutButton, this, [] { LogoutButtonClick(); });
    connect(ChangePasswordButton, &QPushButton::clicked, this, [] { ChangePasswordButtonClick(); });
    connect(AdministrationButton, &QPushButton::clicked, this, [] { AdministrationButtonClick(); });

    // The pointer to each hook is stored, not a copy, and is read at click time, so a hook
    // assigned after the frame is built is still called. An unassigned hook makes the button do
    // nothing.
    const std::pair<QPushButton *, const std::function<void()> *> admin[] = {
        {AddGageFieldButton, &frame_hooks::AddGageFieldButtonClick},
        {DeleteGageFieldButton, &frame_hooks::DeleteGageFieldButtonClick},
        {AddCalibrationFieldButton, &frame_hooks::AddCalibrationFieldButtonClick},
        {DeleteCalibrationFieldButton, &frame_hooks::DeleteCalibrationFieldButtonClick},
        {AddDatabaseFieldButton, &frame_hooks::AddDatabaseFieldButtonClick},
        {DeleteDatabaseFieldButton, &frame_hooks::DeleteDatabaseFieldButtonClick},
        {CleanDatabaseButton, &frame_hooks::CleanDatabaseButtonClick}};
    for (const auto &[button, hook] : admin)
        commands::connect(button, this, [hook] { run_hook(*hook); });

    const std::pair<QToolButton *, QLineEdit *> pickers[] = {
        {GetOverdueReportButton, OverdueReportEdit}, {GetGageReportButton, GageReportEdit},
        {GetCalibrationReportButton, CalibrationSingleReportEdit},
        {GetHistoryReportButton, CalibrationHistoryReportEdit},
        {GetCheckoutReportButton, CheckOutReportEdit}, {GetLabelReportButton, LabelReportEdit}};
    for (const auto &[button, edit] : pickers)
        connect(button, &QToolButton::clicked, this, [this, edit = edit] { pick_report(edit); });
    const std::pair<QPushButton *, QLineEdit *> editors[] = {
        {EditOverdueReportButton, OverdueReportEdit}, {EditGageReportButton, GageReportEdit},
        {EditCalibrationReportButton, CalibrationSingleReportEdit},
        {EditCalibrationHistoryButton, CalibrationHistoryReportEdit}, {EditCheckoutButton, CheckOutReportEdit},
        {EditLabelReportButton, LabelReportEdit}};
    for (const auto &[button, edit] : editors)
        connect(button, &QPushButton::clicked, this, [edit = edit] {
            // Checked at click time. The report kind is read from the edit's "Tag" property and
            // passed with the file name the edit holds at that moment.
            if (frame_hooks::edit_report)
                frame_hooks::edit_report(edit->property("Tag").toInt(), edit->text());
        });
    for (std::size_t i = 0; i < AdvColorSelectors.size(); ++i)
        connect(AdvColorSelectors[i], &QToolButton::clicked, this, [this, i] {
            const QColor chosen = seam::chooseColor(year_color(int(i)));
            if (chosen.isValid())
                set_year_color(int(i), chosen);
        });
}

void TFrame1::pick_report(QLineEdit *edit)
{
    const QString file = seam::chooseFile(QStringLiteral("Report File"), QStringLiteral("Report File (*.fr3)"),
                                          ProductCodes::UserDataPath);
    if (!file.isEmpty())
        edit->setText(file);   // the full path; the next start shows a file of the user data folder by its name
}
