#include "platform/ribbon/RibbonGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 32;
}

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent)
    : QFrame(parent)
    , m_row(new QHBoxLayout)
    , m_caption(new QLabel(caption, this))
{
    setObjectName(QStringLiteral("RibbonGroup"));
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    m_row->setSpacing(2);
    column->addLayout(m_row, 1);
    m_caption->setAlignment(Qt::AlignCenter);
    column->addWidget(m_caption);
}

QToolButton *RibbonGroup::addButton(const QString &caption, const QIcon &icon, const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    m_row->addWidget(button);
    return button;
}

void RibbonGroup::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_row->addWidget(widget);
}

QString RibbonGroup::caption() const { return m_caption->text(); }
void RibbonGroup::setCaption(const QString &caption) { m_caption->setText(caption); }
