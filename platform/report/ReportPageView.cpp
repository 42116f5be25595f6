/*
 * Paints one page of a PreparedReport, scaled by the zoom, on a grey desk with a Desk-pixel
 * border, a drop shadow and an optional highlight. showPage replaces the page and zoom, clears the
 * mark and resizes the widget to sizeHint. An index outside the report draws only grey and hints
 * 200 × 200. The report is not owned, so it must outlive the view or be replaced.
 */
#include "platform/report/ReportPageView.h"

#include "platform/report/ReportPainter.h"

#include <QPainter>

namespace {
constexpr int Desk = 12;   // grey border around the sheet
}

ReportPageView::ReportPageView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

void ReportPageView::showPage(const PreparedReport *report, int index, double zoom)
{
    report_ = report;
    index_ = index;
    zoom_ = zoom;
    mark_ = QRectF();
    resize(sizeHint());
    updateGeometry();
    update();
}

void ReportPageView::setMark(const QRectF &rect)
{
    mark_ = rect;
    update();
}

QSize ReportPageView::sizeHint() const
{
    if (!report_ || index_ < 0 || index_ >= report_->pageCount())
        return QSize(200, 200);
    // For example, a 794 × 1123 page at zoom 0.5 becomes 397 × 562 after rounding up, giving a 421
    // × 586 widget.
    const QSizeF size = report_->pages[size_t(index_)].size * zoom_;
    return QSize(qCeil(size.width()) + 2 * Desk, qCeil(size.height()) + 2 * Desk);
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    if (!report_ || index_ < 0 || index_ >= report_->pageCount())
        return;
    const PreparedPage &page = report_->pages[size_t(index_)];
    QPainter painter(this);
    const QRectF sheet(Desk, Desk, page.size.width() * zoom_, page.size.height() * zoom_);
    // The shadow is offset 3 px and drawn first, so only its right and bottom edges show past the
    // sheet.
    painter.fillRect(sheet.translated(3, 3), QColor(0x40, 0x40, 0x40));
    painter.fillRect(sheet, Qt::white);
    painter.translate(Desk, Desk);
    painter.scale(zoom_, zoom_);
    // The painter works in page pixels; fonts are sized for the widget's dpi and grow with the zoom.
    paint_report_page(painter, page, index_ + 1, report_->pageCount());
    if (!mark_.isEmpty()) {
        painter.setPen(QPen(QColor(0xE0, 0x80, 0x00), 2));
        painter.setBrush(QColor(0xFF, 0xE0, 0x00, 0x60));
        painter.drawRect(mark_);
    }
}
