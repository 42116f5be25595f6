/*
 * Shows the active filter as plain text beside a clear button, which is disabled while no filter
 * is set and whose click is forwarded as clearRequested. The label shows a placeholder for an
 * empty filter, so the real text is kept in a property and read back from there.
 */
#include "platform/grid/FilterBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

FilterBox::FilterBox(QWidget *parent)
    : QFrame(parent)
    , m_clear(new QToolButton(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("FilterBox"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_clear->setObjectName(QStringLiteral("GridFilterBox"));   // the grid's command of that name
    m_clear->setText(QStringLiteral("\u00D7"));
    m_clear->setToolTip(tr("Clear Filter"));
    m_clear->setAutoRaise(true);
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_clear);
    layout->addWidget(m_text, 1);
    connect(m_clear, &QToolButton::clicked, this, &FilterBox::clearRequested);
    // Starts in the empty state: placeholder shown, button disabled.
    setFilterText(QString());
}

void FilterBox::setFilterText(const QString &text)
{
    m_text->setText(text.isEmpty() ? tr("<Filter is empty>") : text);
    m_text->setProperty("filterText", text);
    m_clear->setEnabled(!text.isEmpty());
}

QString FilterBox::filterText() const
{
    return m_text->property("filterText").toString();
}
