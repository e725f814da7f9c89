#include "jslocale.h"

#include "fromqvariant.h"
#include "scriptargument.h"

#include <QLocale>

#include <algorithm>

namespace kelo::backend {

namespace {

// More digits than a double holds after the point (its smallest subnormal
// needs 1074) only pads zeros; a script's absurd precision must not become an
// allocation of that many characters.
constexpr int maximumPrecision = 1100;

} // namespace

JsLocale::JsLocale(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsLocale::~JsLocale() = default;

QVariant JsLocale::system()
{
    return invoke("system", [] { return QVariant(QLocale().name()); });
}

QVariant JsLocale::floatToString(const QVariant& value, const QVariant& locale, const QVariant& precision)
{
    return invoke("floatToString", [&] {
        // Last to first: with several bad arguments the precision's failure is reported.
        const int digits = readScriptArgument<JsLocale, "floatToString", 2>(precision);
        QLocale named(readScriptArgument<JsLocale, "floatToString", 1>(locale));
        const double number = readScriptArgument<JsLocale, "floatToString", 0>(value);
        named.setNumberOptions(QLocale::OmitGroupSeparator);
        return QVariant(named.toString(number, 'f', std::clamp(digits, 0, maximumPrecision)));
    });
}

QVariant JsLocale::decimalPoint(const QVariant& locale)
{
    return invoke("decimalPoint", [&] {
        return QVariant(QString(QLocale(readScriptArgument<JsLocale, "decimalPoint", 0>(locale)).decimalPoint()));
    });
}

} // namespace kelo::backend
