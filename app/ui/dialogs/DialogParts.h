#pragma once

// Small pieces the program's dialogs and commands share.
#include "app/common/MymessageVCL.h"
#include "platform/db/DbError.h"

#include <QBoxLayout>
#include <QPushButton>

#include <functional>

// The bottom panel `Panel1` with the OK button `BitBtn1` at its right, added to the dialog's layout.
inline QPushButton *add_ok_panel(QWidget *dialog, QBoxLayout *layout)
{
    auto *panel = new QWidget(dialog);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addWidget(panel);
    return ok;
}

// Runs a command from the event loop: a database error is shown, never thrown through the loop.
inline void run_command_guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const DbError &error) {
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
}

// A button that is never seen and only takes the keyboard focus when code gives it, so that an open in-place editor
// hands its value over first. It stays a shown widget (a hidden one cannot hold the focus), with no size, outside
// any layout and outside the Tab chain.
inline QPushButton *make_focus_taker(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setGeometry(0, 0, 0, 0);
    return button;
}
