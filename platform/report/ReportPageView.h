#pragma once

#include "platform/report/PreparedReport.h"

#include <QRectF>
#include <QWidget>

// One prepared page on screen at a zoom, on a grey desk, with the last found text marked.
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPageView(QWidget *parent = nullptr);

    void showPage(const PreparedReport *report, int index, double zoom);
    void setMark(const QRectF &rect);   // page pixels; an empty rectangle clears the mark
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const PreparedReport *report_ = nullptr;
    int index_ = 0;
    double zoom_ = 1;
    QRectF mark_;
};
