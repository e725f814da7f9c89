#include "barcodefit.h"

#include <nkcore/nkexception.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace nkcommonqt::renderers {

namespace {

// Enough of a text to recognise it in a message.
std::string shortened(const QString& text)
{
    constexpr int shown = 40;
    return text.size() <= shown ? text.toStdString() : text.left(shown).toStdString() + "...";
}

} // namespace

double code128Modules(const QString& encoded)
{
    // 11 modules a symbol, the stop 13 (its final bar), and the quiet zones.
    return 11.0 * static_cast<double>(encoded.size()) + 2.0 + 20.0;
}

double fittedModuleWidth(
    const QString& text, const QString& encoded, double columnMm, double preferredMm, double stepMm)
{
    const double modules = code128Modules(encoded);
    double fitting = columnMm / modules;
    if (fitting >= preferredMm) {
        return preferredMm;
    }
    if (stepMm > 0) {
        fitting = std::floor(fitting / stepMm) * stepMm;
    }
    if (!(fitting >= minBarcodeModuleMm)) {
        throw NKexception(fmt::format("The barcode \"{}\" ({} characters) does not fit its column of {:.1f} mm: it "
                                      "needs {:.1f} mm at the narrowest bars that scanners read ({} mm)",
            shortened(text), text.size(), columnMm, modules * minBarcodeModuleMm, minBarcodeModuleMm));
    }
    return fitting;
}

} // namespace nkcommonqt::renderers
