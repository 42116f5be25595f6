/*
 * Lays out a ribbon group as a column: a grid of cells above a centred caption label. addButton
 * makes a small auto-raised tool button and hands it to addWidget, which places each widget from a
 * running count so that cells fill column by column, three rows deep.
 */
#include "platform/ribbon/RibbonGroup.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 16;
}

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent)
    : QFrame(parent)
    , m_cells(new QGridLayout)
    , m_caption(new QLabel(caption, this))
{
    setObjectName(QStringLiteral("RibbonGroup"));
    setFrameShape(QFrame::StyledPanel);
    // A fixed horizontal policy keeps the group at its size-hint width, so the page layout never
    // squeezes it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    m_cells->setHorizontalSpacing(4);
    m_cells->setVerticalSpacing(0);
    m_cells->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addLayout(m_cells, 1);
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
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}

// Cells fill a column top to bottom, then the next column.
void RibbonGroup::addWidget(QWidget *widget)
{
    widget->setParent(this);
    widget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // With RowsPerColumn 3, the fifth widget (m_count 4) lands at row 1, column 1: the second slot
    // of the second column.
    m_cells->addWidget(widget, m_count % RowsPerColumn, m_count / RowsPerColumn, Qt::AlignLeft | Qt::AlignVCenter);
    ++m_count;
}

QString RibbonGroup::caption() const { return m_caption->text(); }
void RibbonGroup::setCaption(const QString &caption) { m_caption->setText(caption); }
