/*
 * A page-setup dialog whose paper list, side boxes and orientation radios keep each other in step.
 * The constructor fills the controls, calls sidesTyped once to select the matching paper and
 * orientation, and only then connects the signals. paperChosen and orientationChosen write both
 * sides with updating_ set, so sidesTyped, reached through valueChanged, does not re-match the
 * paper halfway through. Sides typed by hand select a known paper that matches within 0.05 mm in
 * either orientation, and otherwise the last entry. setup() reads everything back with the margins
 * bounded.
 */
#include "platform/report/ReportPageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct Paper
{
    const char *name;
    int number;            // as the template file numbers it
    double width, height;  // portrait, millimetres
};

// number is stored as each combo item's data and comes back as setup().paperSize.
const Paper Papers[] = {
    {"A4", 9, 210, 297},          {"A3", 8, 297, 420},          {"A5", 11, 148, 210},
    {"B5", 13, 182, 257},         {"Letter", 1, 215.9, 279.4},  {"Legal", 5, 215.9, 355.6},
};
// Item data of the final "Other size" entry. sidesTyped selects that entry by its position as the
// last item, not by this value.
constexpr int OtherPaper = 256;

// The box is created without a parent; adding it to a layout reparents it. With one decimal place
// the sides show to 0.1 mm.
QDoubleSpinBox *millimetres(const char *name, double low, double high)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// The tolerance is half the 0.1 mm the boxes display, so sides that show as equal compare as
// equal.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.05;
}

}  // namespace

ReportPageSetupDialog::ReportPageSetupDialog(const ReportPageSetup &setup, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Page Setup"));
    paper_ = new QComboBox;
    paper_->setObjectName(QStringLiteral("PaperBox"));
    for (const Paper &p : Papers)
        paper_->addItem(QStringLiteral("%1 (%2 × %3 mm)").arg(QLatin1String(p.name)).arg(p.width).arg(p.height), p.number);
    paper_->addItem(QStringLiteral("Other size"), OtherPaper);
    // Paper from 1 cm to 3 m, as a template may hold.
    width_ = millimetres("PaperWidthBox", 10, 3000);
    height_ = millimetres("PaperHeightBox", 10, 3000);
    portrait_ = new QRadioButton(QStringLiteral("Portrait"));
    portrait_->setObjectName(QStringLiteral("PortraitRadio"));
    landscape_ = new QRadioButton(QStringLiteral("Landscape"));
    landscape_->setObjectName(QStringLiteral("LandscapeRadio"));
    left_ = millimetres("LeftMarginBox", 0, 1000);
    top_ = millimetres("TopMarginBox", 0, 1000);
    right_ = millimetres("RightMarginBox", 0, 1000);
    bottom_ = millimetres("BottomMarginBox", 0, 1000);

    auto *paperBox = new QGroupBox(QStringLiteral("Paper"));
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("Size:"), paper_);
    paperForm->addRow(QStringLiteral("Width:"), width_);
    paperForm->addRow(QStringLiteral("Height:"), height_);
    auto *orientationBox = new QGroupBox(QStringLiteral("Orientation"));
    auto *orientation = new QHBoxLayout(orientationBox);
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);
    orientation->addStretch(1);
    auto *marginBox = new QGroupBox(QStringLiteral("Margins"));
    auto *margins = new QGridLayout(marginBox);
    margins->addWidget(new QLabel(QStringLiteral("Left:")), 0, 0);
    margins->addWidget(left_, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("Right:")), 0, 2);
    margins->addWidget(right_, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("Top:")), 1, 0);
    margins->addWidget(top_, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("Bottom:")), 1, 2);
    margins->addWidget(bottom_, 1, 3);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(orientationBox);
    layout->addWidget(marginBox);
    layout->addWidget(buttons);

    updating_ = true;
    width_->setValue(setup.paper.width());
    height_->setValue(setup.paper.height());
    (setup.landscape ? landscape_ : portrait_)->setChecked(true);
    left_->setValue(setup.leftMargin);
    top_->setValue(setup.topMargin);
    right_->setValue(setup.rightMargin);
    bottom_->setValue(setup.bottomMargin);
    updating_ = false;
    // Called directly because the signals are not yet connected. It selects the paper matching the
    // given sides (297 × 210 selects A4) and sets the orientation from them, except for a square
    // page, which keeps setup.landscape.
    sidesTyped();

    // activated fires only on the user's choice, so the setCurrentIndex calls in sidesTyped do not
    // trigger paperChosen.
    connect(paper_, &QComboBox::activated, this, &ReportPageSetupDialog::paperChosen);
    connect(landscape_, &QRadioButton::toggled, this, &ReportPageSetupDialog::orientationChosen);
    connect(width_, &QDoubleSpinBox::valueChanged, this, &ReportPageSetupDialog::sidesTyped);
    connect(height_, &QDoubleSpinBox::valueChanged, this, &ReportPageSetupDialog::sidesTyped);
}

void ReportPageSetupDialog::paperChosen()
{
    // "Other size" matches no Paper, so choosing it leaves the sides as they are.
    const int number = paper_->currentData().toInt();
    for (const Paper &p : Papers)
        if (p.number == number) {
            // Without updating_, setting the width would run sidesTyped against the old height and
            // could select the wrong paper and orientation.
            updating_ = true;
            // Landscape puts the longer side across, so A4 becomes 297 × 210.
            const bool across = landscape_->isChecked();
            width_->setValue(across ? p.height : p.width);
            height_->setValue(across ? p.width : p.height);
            updating_ = false;
        }
}

// The sides swap so the longer one runs the chosen way.
void ReportPageSetupDialog::orientationChosen()
{
    const double w = width_->value(), h = height_->value();
    // toggled fires for both checking and unchecking Landscape. There is nothing to swap when the
    // sides already run the chosen way or the page is square within 0.05 mm; for example 210 × 297
    // with Portrait checked returns here.
    if (landscape_->isChecked() == (w > h) || near(w, h))
        return;
    // Both orientations of a paper match the same entry, so the paper list does not need updating
    // after the swap.
    updating_ = true;
    width_->setValue(h);
    height_->setValue(w);
    updating_ = false;
}

void ReportPageSetupDialog::sidesTyped()
{
    // Ignores changes the dialog makes itself.
    if (updating_)
        return;
    const double w = width_->value(), h = height_->value();
    // The search starts at "Other size", and the last matching Paper wins. No two entries match
    // the same sides.
    int index = paper_->count() - 1;
    for (int i = 0; i < int(std::size(Papers)); ++i) {
        const Paper &p = Papers[i];
        if ((near(w, p.width) && near(h, p.height)) || (near(w, p.height) && near(h, p.width)))
            index = i;
    }
    paper_->setCurrentIndex(index);
    // A square page keeps its orientation. The blocker stops the toggle from reaching
    // orientationChosen, since the sides already run the new way; it also covers checking
    // Portrait, which unchecks Landscape.
    if (!near(w, h)) {
        const QSignalBlocker block(landscape_);
        (w > h ? landscape_ : portrait_)->setChecked(true);
    }
}

ReportPageSetup ReportPageSetupDialog::setup() const
{
    ReportPageSetup s;
    s.paper = QSizeF(width_->value(), height_->value());
    // Either a Paper number or OtherPaper.
    s.paperSize = paper_->currentData().toInt();
    s.landscape = landscape_->isChecked();
    // Margins leave at least a third of the paper each way, as the template reader keeps them.
    s.leftMargin = std::min(left_->value(), s.paper.width() / 3);
    s.rightMargin = std::min(right_->value(), s.paper.width() / 3);
    s.topMargin = std::min(top_->value(), s.paper.height() / 3);
    s.bottomMargin = std::min(bottom_->value(), s.paper.height() / 3);
    return s;
}
