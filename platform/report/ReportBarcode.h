#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

// Encodes data with libzint for a barcode object's bar type (bcCode128, bcCode39, bcCode93, bcCodeEAN13,
// bcCodeEAN8, bcCodeUPC_A, bcCode_2_5_interleaved, bcCodeCodabar, bcCodeQR, bcCodeDataMatrix, bcCodePDF417).
// An unknown type is encoded as Code 128; data that cannot be encoded gives the reason in `error`.
std::shared_ptr<const BarcodeShape> encode_barcode(const QString &barType, const QString &data);
// True for the bar types the engine knows by name.
bool is_known_bar_type(const QString &barType);
