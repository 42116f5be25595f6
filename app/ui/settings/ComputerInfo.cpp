/*
 * Builds a modal dialog that lists each crash field as "name: value" in a read-only, unwrapped,
 * fixed-width text box. It sizes the dialog to that text and runs it through seam::execDialog,
 * returning once it closes.
 */
#include "app/ui/settings/ComputerInfo.h"

#include "app/common/CrashFields.h"
#include "platform/system/DialogSeam.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

void show_computer_info(QWidget *parent)
{
    // The dialog lives on the stack; the text box, buttons and layout are its children and go with
    // it.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ComputerInfo"));
    dialog.setWindowTitle(QStringLiteral("Computer Info"));
    auto *text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("ComputerInfoText"));
    text->setReadOnly(true);   // selectable, so the lines can be copied
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QStringList lines;
    for (const auto &[name, value] : crash_fields())
        lines << name + QStringLiteral(": ") + value;
    text->setPlainText(lines.join(QLatin1Char('\n')));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    const QFontMetrics metrics(text->font());
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The width is the widest line plus 60, kept within 360 to 640; for example, 500 px gives 560
    // and 700 px gives 640. The height allows for every line plus two, plus 90 px for the button
    // and margins.
    dialog.resize(std::clamp(widest + 60, 360, 640), metrics.lineSpacing() * (int(lines.size()) + 2) + 90);
    seam::execDialog(dialog);
}
