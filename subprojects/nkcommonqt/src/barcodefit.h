#pragma once
// The module width of a barcode in its column: barcodes are never wrapped over
// lines, since a broken symbol cannot be read; a long one is drawn narrower.

#include <QString>

namespace nkcommonqt::renderers {

// The narrowest module the barcodes are drawn with, in millimetres: 7.5 mil,
// the narrowest bars that general-purpose laser and imaging scanners read.
inline constexpr double minBarcodeModuleMm = 0.19;

// The modules of an encoded symbol string (Code128Barcode::encode) with the
// quiet zone of ten modules on either side.
double code128Modules(const QString& encoded);

// `preferredMm` when the symbol string with its quiet zones fits `columnMm`,
// else the widest module that fits, a whole multiple of `stepMm` when that is
// positive. Throws NKexception, naming the text, the column and the width it
// would need at the narrowest module it can be drawn with (with a step, the
// first whole multiple at or above minBarcodeModuleMm), when that is wider
// than the column.
double fittedModuleWidth(
    const QString& text, const QString& encoded, double columnMm, double preferredMm, double stepMm = 0);

} // namespace nkcommonqt::renderers
