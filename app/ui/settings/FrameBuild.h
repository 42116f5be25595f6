#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QToolButton>

// Small builders the settings frame's pages share: each control is made with its component name (what the
// permissions and the interface texts find it by) and its design caption.
namespace framebuild {

template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QGroupBox *group(const char *name, const char *title)
{
    return named(new QGroupBox(QString::fromLatin1(title)), name);
}

inline QLabel *label(const char *name, const char *text)
{
    return named(new QLabel(QString::fromLatin1(text)), name);
}

inline QPushButton *button(const char *name, const char *caption)
{
    return named(new QPushButton(QString::fromLatin1(caption)), name);
}

inline QCheckBox *check(const char *name, const char *caption)
{
    return named(new QCheckBox(QString::fromLatin1(caption)), name);
}

inline QRadioButton *radio(const char *name, const char *caption)
{
    return named(new QRadioButton(QString::fromLatin1(caption)), name);
}

inline QLineEdit *edit(const char *name)
{
    return named(new QLineEdit, name);
}

// The "..." button beside a file edit.
inline QToolButton *picker(const char *name)
{
    auto *b = named(new QToolButton, name);
    b->setText(QStringLiteral("..."));
    return b;
}

inline QPushButton *save_button(const char *name)
{
    return button(name, "Save and Close");
}

}  // namespace framebuild
