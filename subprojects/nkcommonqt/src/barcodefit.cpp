#include "barcodefit.h"

#include <nkcore/nkexception.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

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
    const double fitting = columnMm / modules;
    if (fitting >= preferredMm) {
        return preferredMm;
    }
    // In whole steps the narrowest module drawn is the first step at or above
    // the scanners' limit: a column between the two holds none that is drawn.
    const bool stepped = stepMm > 0;
    const double narrowest = stepped ? std::ceil(minBarcodeModuleMm / stepMm) * stepMm : minBarcodeModuleMm;
    const double drawn = stepped ? std::floor(fitting / stepMm) * stepMm : fitting;
    if (!(drawn >= narrowest)) {
        throw NKexception(fmt::format("The barcode \"{}\" ({} characters) does not fit its column of {:.1f} mm: it "
                                      "needs {:.1f} mm at the narrowest bars that scanners read ({} mm)",
            shortened(text), text.size(), columnMm, modules * narrowest, minBarcodeModuleMm));
    }
    return drawn;
}

} // namespace nkcommonqt::renderers
