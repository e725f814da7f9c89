/*
 * Implements the utility functions that scripts call for formatting numbers, converting text and
 * bytes, compressing, parsing CSV, logging and fetching future results. A public method takes raw
 * QVariants, and inside the callable it hands to invoke it reads them with readScriptArgument,
 * does the work itself or through a typed helper, and returns a QVariant. The name given to invoke
 * is repeated in readScriptArgument, where it selects the row of ScriptMethodsOf<JsUtil> holding
 * the native types, so a name or parameter changed here must be changed there too. The debug flag
 * is the only member written here.
 */
#include "fromqvariant.h"
#include "futureresult.h"
#include "handlekeys.h"
#include "jsontoxml.h"
#include "jsutilmethods.h"
#include "jsutiltranslation.h"
#include "scriptargument.h"
#include "toqvariant.h"
#include "utilarguments.h"

#include <kelo/scripting/csvreader.h>
#include <kelo/scripting/jsutil.h>

#include <QCoreApplication>
#include <QLocale>
#include <QVariantList>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>

namespace kelo::backend {

namespace {

// A double carries at most 1074 fractional digits; Qt pads any precision with
// zeros, so a script's 10^9 would build a text of a gigabyte.
constexpr int maxFractionDigits = 1074;

// Deflate expands at most about 1032-fold; a header that promises more than
// that for the bytes that follow is damaged, and Qt would allocate the
// promised size before finding out.
constexpr std::uint64_t maxInflationRatio = 1033;

// The length is passed explicitly, so text with embedded NUL bytes is converted whole instead of
// ending at the first one.
QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

JsUtil::JsUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsUtil::~JsUtil() = default;

QVariant JsUtil::translate(const QVariant& key)
{
    return invoke(
        "translate", [&] { return QVariant(lookupTranslation(readScriptArgument<JsUtil, "translate", 0>(key))); });
}

QVariant JsUtil::toNumberString(const QVariant& value, const QVariant& digits)
{
    return invoke("toNumberString", [&] {
        const int d = readScriptArgument<JsUtil, "toNumberString", 1>(digits);
        return QVariant(toNumberStringImpl(readScriptArgument<JsUtil, "toNumberString", 0>(value), d));
    });
}

QVariant JsUtil::toCurrencyString(const QVariant& value, const QVariant& digits)
{
    return invoke("toCurrencyString", [&] {
        const int d = readScriptArgument<JsUtil, "toCurrencyString", 1>(digits);
        return QVariant(toCurrencyStringImpl(readScriptArgument<JsUtil, "toCurrencyString", 0>(value), d));
    });
}

QVariant JsUtil::toXml(const QVariant& json)
{
    return invoke("toXml", [&] { return QVariant(toXmlImpl(readScriptArgument<JsUtil, "toXml", 0>(json))); });
}

QVariant JsUtil::toBase64(const QVariant& data)
{
    return invoke(
        "toBase64", [&] { return detail::toQVariant(readScriptArgument<JsUtil, "toBase64", 0>(data).toBase64()); });
}

QVariant JsUtil::fromBase64(const QVariant& data)
{
    // Qt's default decoding skips characters outside the Base64 alphabet, so malformed input gives
    // other bytes rather than an error.
    return invoke("fromBase64",
        [&] { return detail::toQVariant(QByteArray::fromBase64(readScriptArgument<JsUtil, "fromBase64", 0>(data))); });
}

QVariant JsUtil::arrayBufferToString(const QVariant& data)
{
    return invoke("arrayBufferToString",
        [&] { return QVariant(arrayBufferToStringImpl(readScriptArgument<JsUtil, "arrayBufferToString", 0>(data))); });
}

QVariant JsUtil::stringToArrayBuffer(const QVariant& data)
{
    // UTF-8 is also what arrayBufferToString decodes, so well-formed text without NUL characters
    // survives the round trip. "é" becomes the two bytes C3 A9 here, but the single byte E9 in
    // stringToLatin1.
    return invoke("stringToArrayBuffer",
        [&] { return detail::toQVariant(readScriptArgument<JsUtil, "stringToArrayBuffer", 0>(data).toUtf8()); });
}

QVariant JsUtil::stringToLatin1(const QVariant& data)
{
    // Latin-1 ends at U+00FF; characters beyond it are lost in the conversion.
    return invoke("stringToLatin1",
        [&] { return detail::toQVariant(readScriptArgument<JsUtil, "stringToLatin1", 0>(data).toLatin1()); });
}

QVariant JsUtil::compress(const QVariant& data)
{
    // Level -1 selects zlib's default. qCompress puts the uncompressed length in four big-endian
    // bytes before the stream, which is the header uncompressImpl checks.
    return invoke(
        "compress", [&] { return detail::toQVariant(qCompress(readScriptArgument<JsUtil, "compress", 0>(data), -1)); });
}

QVariant JsUtil::uncompress(const QVariant& data)
{
    return invoke("uncompress",
        [&] { return detail::toQVariant(uncompressImpl(readScriptArgument<JsUtil, "uncompress", 0>(data))); });
}

QVariant JsUtil::toKey(const QVariant& object)
{
    // An argument that stands for a program object rather than a plain value is read with
    // referencer() as well, as in toNumber and getFutureResult.
    return invoke(
        "toKey", [&] { return QVariant(keyOf(readScriptArgument<JsUtil, "toKey", 0>(referencer(), object))); });
}

QVariant JsUtil::toNumber(const QVariant& object)
{
    return invoke("toNumber",
        [&] { return QVariant(numberOf(readScriptArgument<JsUtil, "toNumber", 0>(referencer(), object))); });
}

QVariant JsUtil::warn(const QVariant& message)
{
    return invoke("warn", [&] {
        warnImpl(readScriptArgument<JsUtil, "warn", 0>(message));
        return QVariant();
    });
}

QVariant JsUtil::error(const QVariant& message)
{
    return invoke("error", [&] {
        errorImpl(readScriptArgument<JsUtil, "error", 0>(message));
        return QVariant();
    });
}

QVariant JsUtil::info(const QVariant& message)
{
    return invoke("info", [&] {
        infoImpl(readScriptArgument<JsUtil, "info", 0>(message));
        return QVariant();
    });
}

QVariant JsUtil::programInfo()
{
    return invoke("programInfo", [] {
        return QVariant(QCoreApplication::applicationName() + QStringLiteral(" (")
            + QCoreApplication::applicationVersion() + QLatin1Char(')'));
    });
}

QVariant JsUtil::isDebug()
{
    return invoke("isDebug", [&] { return QVariant(m_debug); });
}

QVariant JsUtil::setDebug(const QVariant& debugOn)
{
    return invoke("setDebug", [&] {
        // The log methods do not consult this flag; info, warn and error write their message
        // whatever its value.
        m_debug = readScriptArgument<JsUtil, "setDebug", 0>(debugOn);
        return QVariant();
    });
}

QVariant JsUtil::parseCsv(const QVariant& input, const QVariant& delimiter)
{
    return invoke("parseCsv", [&] {
        const QString d = readScriptArgument<JsUtil, "parseCsv", 1>(delimiter);
        return detail::toQVariant(parseCsvImpl(readScriptArgument<JsUtil, "parseCsv", 0>(input), d));
    });
}

QVariant JsUtil::getFutureResult(const QVariant& future)
{
    return invoke("getFutureResult", [&]() -> QVariant {
        return toQVariantFutureResult(
            readScriptArgument<JsUtil, "getFutureResult", 0>(referencer(), future), *referencer());
    });
}

QString JsUtil::toNumberStringImpl(double value, int digits) const
{
    // The default locale decides the separators: 1234.5 with 2 digits reads "1,234.50" in US
    // English and "1.234,50" in German. Format 'f' rules out exponents. The cap limits digits from
    // above only.
    return QLocale().toString(value, 'f', std::min(digits, maxFractionDigits));
}

QString JsUtil::toCurrencyStringImpl(double value, int digits) const
{
    const QLocale locale;
    // The precision parameter comes after the symbol, so the locale's own symbol has to be passed
    // to reach it.
    return locale.toCurrencyString(
        value, locale.currencySymbol(QLocale::CurrencySymbol), std::min(digits, maxFractionDigits));
}

QString JsUtil::toXmlImpl(const QString& json) const
{
    const std::optional<std::string> xml = jsonToXml(json.toStdString());
    if (!xml) {
        // A script that passes bad JSON still receives a document, the empty one; the failure
        // shows only in the log.
        SPDLOG_ERROR("util.toXml(): Error parsing json.  Abort.");
        return fromUtf8(emptyXmlDocument());
    }
    return fromUtf8(*xml);
}

QString JsUtil::arrayBufferToStringImpl(const QByteArray& data) const
{
    // qstrnlen stops at the first NUL or at the array's size, whichever comes first. A zero-padded
    // buffer "ab\0\0" gives "ab", and one without a terminator is not read past its end.
    return QString::fromUtf8(data.constData(), static_cast<int>(qstrnlen(data.constData(), data.size())));
}

QByteArray JsUtil::uncompressImpl(const QByteArray& data) const
{
    // With four bytes or fewer there is no payload to compare with, and size() - 4 could turn
    // negative and wrap in the unsigned cast below; such input goes straight to qUncompress.
    if (data.size() > 4) {
        const auto* header = reinterpret_cast<const unsigned char*>(data.constData());
        // Each byte is widened before shifting, since a first byte of 0x80 or more shifted by 24
        // would not fit an int.
        const std::uint64_t expected = (std::uint64_t { header[0] } << 24) | (std::uint64_t { header[1] } << 16)
            | (std::uint64_t { header[2] } << 8) | std::uint64_t { header[3] };
        // Six bytes of input have 2 bytes of payload, so a header of up to 2 * 1033 = 2066 passes,
        // while 2067 gives an empty array without calling qUncompress.
        if (expected > maxInflationRatio * static_cast<std::uint64_t>(data.size() - 4)) {
            return {};
        }
    }
    return qUncompress(data);
}

// The log lines carry these functions as their source location.
void JsUtil::warnImpl(const QString& message)
{
    // The message is an argument and not the format string, so braces in a script's text are
    // logged literally.
    SPDLOG_WARN("{}", message.toStdString());
}

void JsUtil::errorImpl(const QString& message)
{
    SPDLOG_ERROR("{}", message.toStdString());
}

void JsUtil::infoImpl(const QString& message)
{
    SPDLOG_INFO("{}", message.toStdString());
}

std::optional<std::vector<std::vector<QString>>> JsUtil::parseCsvImpl(const QString& input, const QString& delimiter)
{
    // size() counts UTF-16 units, so an empty delimiter and a character outside the basic plane,
    // which takes two units, are both refused.
    if (delimiter.size() != 1) {
        emit throwErrorSignal(
            QStringLiteral("CSV separator invalid.  Expecting single character.  Got '%1'").arg(delimiter));
        return std::nullopt;
    }
    const QByteArray separator = delimiter.toUtf8();
    // back() below needs at least one byte.
    if (separator.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray text = input.toUtf8();
    const std::optional<CsvRows> rows
        = readCsv(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), separator.back());
    // Unlike a bad delimiter, a failed read emits no throwErrorSignal; the caller just gets no
    // value.
    if (!rows) {
        return std::nullopt;
    }
    std::vector<std::vector<QString>> result;
    result.reserve(rows->size());
    // Rows are copied as they come, without padding, so they may differ in length.
    for (const std::vector<std::string>& row : *rows) {
        std::vector<QString> fields;
        fields.reserve(row.size());
        for (const std::string& field : row) {
            fields.push_back(fromUtf8(field));
        }
        result.push_back(std::move(fields));
    }
    return result;
}

} // namespace kelo::backend
