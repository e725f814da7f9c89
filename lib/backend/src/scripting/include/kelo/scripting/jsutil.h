#pragma once
// util: the scripts' general-purpose functions: number and currency texts,
// keys of handles, byte and text conversions, compression, CSV, XML, the log
// calls, the debug flag, the program's name and the results of asynchronous
// functions.

#include <kelo/base/filetype.h>
#include <kelo/scripting/jsbase.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace nkgeo::d2 {
class Scene;
}

namespace kelo::backend {

class JsUtil : public JsBase<JsUtil> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "util";

    JsUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsUtil() override;

signals:
    void throwErrorSignal(const QString& message);

public:
    // The display text of a text key; the key itself when it has none.
    Q_INVOKABLE QVariant translate(const QVariant& key);
    // Texts in the program's default locale: a fixed-point number with
    // `digits` decimals and grouping; an amount of money (-1 digits: the
    // locale's own number of decimals).
    Q_INVOKABLE QVariant toNumberString(const QVariant& value, const QVariant& digits);
    Q_INVOKABLE QVariant toCurrencyString(const QVariant& value, const QVariant& digits);
    Q_INVOKABLE QVariant toXml(const QVariant& json);
    Q_INVOKABLE QVariant toBase64(const QVariant& data);
    Q_INVOKABLE QVariant fromBase64(const QVariant& data);
    // UTF-8 up to the first zero byte.
    Q_INVOKABLE QVariant arrayBufferToString(const QVariant& data);
    Q_INVOKABLE QVariant stringToArrayBuffer(const QVariant& data);
    // Characters outside Latin-1 become "?".
    Q_INVOKABLE QVariant stringToLatin1(const QVariant& data);
    // Qt's format: the uncompressed length (32-bit big-endian), then a zlib
    // stream. Damaged data uncompresses to nothing.
    Q_INVOKABLE QVariant compress(const QVariant& data);
    Q_INVOKABLE QVariant uncompress(const QVariant& data);
    // Deprecated: the SVG text of a scene for "svg", undefined for any other file type.
    Q_INVOKABLE QVariant createFileContentFromScene(const QVariant& scene, const QVariant& fileType);
    // A text that names a node or a native object: stable for a node, the
    // object's identity for a handle.
    Q_INVOKABLE QVariant toKey(const QVariant& object);
    Q_INVOKABLE QVariant toNumber(const QVariant& object);
    // Write the message unchanged to the program log at warn, error or info
    // level. error raises no script error.
    Q_INVOKABLE QVariant warn(const QVariant& message);
    Q_INVOKABLE QVariant error(const QVariant& message);
    Q_INVOKABLE QVariant info(const QVariant& message);
    // "<application name> (<version>)"
    Q_INVOKABLE QVariant programInfo();
    // A flag of this object only, for scripts that switch on extra checks.
    Q_INVOKABLE QVariant isDebug();
    Q_INVOKABLE QVariant setDebug(const QVariant& debugOn);
    // An array of rows, each an array of field texts; undefined when the text
    // does not read as CSV.
    Q_INVOKABLE QVariant parseCsv(const QVariant& input, const QVariant& delimiter);
    // Blocks until the asynchronous function's result is there.
    Q_INVOKABLE QVariant getFutureResult(const QVariant& future);

private:
    QString toNumberStringImpl(double value, int digits) const;
    QString toCurrencyStringImpl(double value, int digits) const;
    QString toXmlImpl(const QString& json) const;
    QString arrayBufferToStringImpl(const QByteArray& data) const;
    QByteArray uncompressImpl(const QByteArray& data) const;
    std::optional<QString> createFileContentFromSceneImpl(
        const std::shared_ptr<const nkgeo::d2::Scene>& scene, kelo::FileType fileType) const;
    void warnImpl(const QString& message);
    void errorImpl(const QString& message);
    void infoImpl(const QString& message);
    std::optional<std::vector<std::vector<QString>>> parseCsvImpl(const QString& input, const QString& delimiter);

    bool m_debug = false;
};

} // namespace kelo::backend
