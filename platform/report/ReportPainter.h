#pragma once

#include "platform/report/PreparedReport.h"

class QPagedPaintDevice;
class QPainter;

// Paints a prepared page. The painter's coordinates must be the page's pixels at 96 dpi (scale it first);
// fonts are sized for the painter's device so text keeps its printed size at any resolution and zoom.
void paint_report_page(QPainter &painter, const PreparedPage &page, int pageNumber, int pageCount);

// Paints every page onto a printer or PDF writer, each page in its own paper size with no margins.
// False with `error` when the device cannot be painted on.
bool paint_report(QPagedPaintDevice &device, const PreparedReport &report, QString *error);
