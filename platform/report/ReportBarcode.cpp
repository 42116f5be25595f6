#include "platform/report/ReportBarcode.h"

#include <zint.h>

namespace {

struct BarType
{
    const char *name;
    int symbology;
};

const BarType BarTypes[] = {
    {"bcCode128", BARCODE_CODE128},      {"bcCode39", BARCODE_CODE39},         {"bcCode39Extended", BARCODE_EXCODE39},
    {"bcCode93", BARCODE_CODE93},        {"bcCodeEAN13", BARCODE_EANX},        {"bcCodeEAN8", BARCODE_EANX},
    {"bcCodeUPC_A", BARCODE_UPCA},       {"bcCode_2_5_interleaved", BARCODE_C25INTER},
    {"bcCodeCodabar", BARCODE_CODABAR},  {"bcCodeQR", BARCODE_QRCODE},         {"bcCodeDataMatrix", BARCODE_DATAMATRIX},
    {"bcCodePDF417", BARCODE_PDF417},
};

const BarType *find(const QString &name)
{
    for (const BarType &t : BarTypes)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

}  // namespace

bool is_known_bar_type(const QString &barType)
{
    return find(barType) != nullptr;
}

std::shared_ptr<const BarcodeShape> encode_barcode(const QString &barType, const QString &data)
{
    auto shape = std::make_shared<BarcodeShape>();
    const BarType *type = find(barType);
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol) {
        shape->error = QStringLiteral("barcode library unavailable");
        return shape;
    }
    symbol->symbology = type ? type->symbology : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;   // the text under the bars is drawn with the object's font
    // The blank margins the symbology asks for (Code 128: ten modules each side) are part of the symbol, so the bars
    // keep them inside the object however close it stands to the paper's edge or to other objects.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray bytes = data.toUtf8();
    int status = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    if (status < ZINT_ERROR)
        status = ZBarcode_Buffer_Vector(symbol, 0);
    if (status >= ZINT_ERROR || !symbol->vector) {
        shape->error = QString::fromLatin1(symbol->errtxt);
        if (shape->error.isEmpty())
            shape->error = QStringLiteral("cannot encode");
    } else {
        for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
            shape->bars.append(QRectF(r->x, r->y, r->width, r->height));
        shape->size = QSizeF(symbol->vector->width, symbol->vector->height);
        shape->square = symbol->symbology == BARCODE_QRCODE || symbol->symbology == BARCODE_DATAMATRIX;
    }
    ZBarcode_Delete(symbol);
    return shape;
}
