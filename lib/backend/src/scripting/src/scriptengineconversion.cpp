#include "scriptengineconversion.h"

#include <QJSEngine>
#include <QJSValueIterator>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelo::backend {

namespace {

std::string toStd(const QString& text)
{
    return text.toStdString();
}

// A property's text, empty when the property is absent.
QString textProperty(const QJSValue& value, const QString& name)
{
    const QJSValue property = value.property(name);
    return property.isUndefined() || property.isNull() ? QString() : property.toString();
}

ScriptResult errorResult(const QString& runId, QString error, const QString& documentGraphId)
{
    return ScriptResult { ScriptResult::Type::Error, runId, std::move(error), QVariant(), documentGraphId };
}

constexpr int maxResultDepth = maxConversionDepth;

struct ResultTooDeep { };

const char* valueLimitsProperty = "keloMaxValueBytes";
const char* arrayLimitProperty = "keloMaxArrayElements";

// A result that cannot become one: the text is the run's error.
struct ResultRefused {
    QString error;
};

// Reads members and elements inside the script engine, where a throwing
// getter or proxy is caught; read from here, the thrown value would look like
// the member's value.
const QString readerSource = QStringLiteral(
    "(function () { var thrown = {}; return { thrown: thrown,"
    " entries: function (o) { try { var k = Object.keys(o), out = new Array(k.length * 2);"
    " for (var i = 0; i < k.length; ++i) { out[2 * i] = k[i]; out[2 * i + 1] = o[k[i]]; } return out; }"
    " catch (e) { thrown.value = e; return thrown; } },"
    " elements: function (a) { try { return Array.prototype.slice.call(a); }"
    " catch (e) { thrown.value = e; return thrown; } } }; })()");

const char* readerProperty = "keloResultReader";

// The limits the engine was made with (read once: a result must not cost a
// look into the settings), else those of the settings now.
ScriptValueLimits engineValueLimits(const QJSEngine& engine)
{
    const QVariant bytes = engine.property(valueLimitsProperty);
    const QVariant elements = engine.property(arrayLimitProperty);
    if (bytes.isValid() && elements.isValid()) {
        return ScriptValueLimits { bytes.toLongLong(), elements.toLongLong() };
    }
    return configuredScriptValueLimits();
}

QJSValue resultReader(QJSEngine& engine)
{
    const QVariant stored = engine.property(readerProperty);
    if (stored.isValid()) {
        return stored.value<QJSValue>();
    }
    QJSValue reader = engine.evaluate(readerSource);
    engine.setProperty(readerProperty, QVariant::fromValue(reader));
    return reader;
}

class ResultCleaner {
public:
    explicit ResultCleaner(QJSEngine& engine)
        : m_engine(engine)
        , m_limits(engineValueLimits(engine))
    {
    }

    QJSValue clean(const QJSValue& value)
    {
        if (value.isString()) {
            count(2 * static_cast<qint64>(value.toString().size()));
            return value;
        }
        if (!value.isObject()) {
            count(16);
            return value;
        }
        if (isArrayBuffer(value)) {
            count(static_cast<qint64>(value.property(QStringLiteral("byteLength")).toNumber()));
            return value;
        }
        if (keptAsItIs(value)) {
            return value;
        }
        // A cycle has no tree form: it is dropped like undefined.
        return descend(value, QJSValue(QJSValue::UndefinedValue),
            [&] { return value.isArray() ? cleanArray(value) : cleanObject(value); });
    }

    // What clean(value).toVariant() gives, read straight from the value:
    // the same members are read in the same order, counted against the same
    // limits and refused for the same reasons, without the script copy.
    QVariant cleanedVariant(const QJSValue& value) { return convert(value, true); }

private:
    QVariant convert(const QJSValue& value, bool outermost)
    {
        if (value.isString()) {
            QString text = value.toString();
            count(2 * static_cast<qint64>(text.size()));
            return text;
        }
        if (!value.isObject()) {
            count(16);
            return outermost ? value.toVariant() : element(value);
        }
        if (isArrayBuffer(value)) {
            count(static_cast<qint64>(value.property(QStringLiteral("byteLength")).toNumber()));
            return outermost ? value.toVariant() : element(value);
        }
        if (keptAsItIs(value)) {
            return outermost ? value.toVariant() : element(value);
        }
        return descend(value, QVariant(), [&] { return value.isArray() ? convertArray(value) : convertObject(value); });
    }

    // Walks into an object or an array: `walk` makes its form while the value
    // is on the path. A promise is refused, a value already on the path (a
    // cycle) gives `cut`, and one nested too deep ends the conversion.
    template <class Form, class Walk> Form descend(const QJSValue& value, Form cut, Walk walk)
    {
        if (value.property(QStringLiteral("then")).isCallable()) {
            throw ResultRefused { QStringLiteral("Error: Asynchronous results are not supported") };
        }
        if (onPath(value)) {
            return cut;
        }
        if (static_cast<int>(m_path.size()) >= maxResultDepth) {
            throw ResultTooDeep {};
        }
        m_path.push_back(value);
        Form form = walk();
        m_path.pop_back();
        return form;
    }

    // A value that is neither a list nor a map, as the engine converts it
    // where it stands in a list or map.
    QVariant element(const QJSValue& value)
    {
        if (value.isBool()) {
            return value.toBool();
        }
        if (value.isUndefined()) {
            return QVariant();
        }
        if (value.isNull()) {
            return QVariant::fromValue(nullptr);
        }
        if (!value.isNumber() && !value.isObject()) {
            // A symbol: the engine's own conversion of a symbol inside a list
            // or map crashes; it has no value form, like undefined.
            return QVariant();
        }
        if (m_box.isUndefined()) {
            m_box = m_engine.newArray(1);
        }
        m_box.setProperty(0, value);
        const QVariantList list = m_box.toVariant().toList();
        m_box.setProperty(0, QJSValue());
        return list.isEmpty() ? QVariant() : list.front();
    }

    QVariant convertArray(const QJSValue& original)
    {
        QVariantList list;
        forEachElement(
            original, [&](quint32 length) { list.reserve(static_cast<int>(std::min<quint32>(length, 1u << 16))); },
            [&](const QJSValue& member) { list.append(convert(member, false)); });
        return list;
    }

    QVariant convertObject(const QJSValue& object)
    {
        QVariantMap map;
        forEachEntry(object, [&](QString name, const QJSValue& member) {
            QVariant converted = convert(member, false);
            // A cut cycle is left out; so is a member named __proto__, which
            // on a copy would have set its prototype instead of a member.
            if (converted.isValid() || !isCut(member)) {
                if (name != QLatin1String("__proto__")) {
                    map.insert(std::move(name), std::move(converted));
                }
            }
        });
        return map;
    }

    // An object member whose value is left out like undefined: a cycle.
    bool isCut(const QJSValue& member) const { return member.isObject() && onPath(member); }

    bool keptAsItIs(const QJSValue& value)
    {
        return value.isDate() || value.isRegExp() || value.isVariant() || isArrayBuffer(value);
    }

    bool isArrayBuffer(const QJSValue& value)
    {
        // Looked up once per result, and only for results that hold objects.
        if (m_arrayBufferPrototype.isUndefined()) {
            m_arrayBufferPrototype
                = m_engine.globalObject().property(QStringLiteral("ArrayBuffer")).property(QStringLiteral("prototype"));
        }
        return value.prototype().strictlyEquals(m_arrayBufferPrototype);
    }

    bool onPath(const QJSValue& value) const
    {
        for (const QJSValue& ancestor : m_path) {
            if (ancestor.strictlyEquals(value)) {
                return true;
            }
        }
        return false;
    }

    // Counts bytes of the result against the limit for one value.
    void count(qint64 bytes)
    {
        m_bytes += bytes;
        if (m_bytes > m_limits.maxValueBytes) {
            throw ResultRefused { QStringLiteral("RangeError: Result larger than %1 bytes (program setting %2)")
                                      .arg(m_limits.maxValueBytes)
                                      .arg(QLatin1String(maxValueBytesSettingKey)) };
        }
    }

    enum class Reading { entries, elements };

    // The members or elements as the reader function gives them.
    QJSValue read(Reading what, const QJSValue& value)
    {
        if (m_reader.isUndefined()) {
            m_reader = resultReader(m_engine);
            m_entries = m_reader.property(QStringLiteral("entries"));
            m_elements = m_reader.property(QStringLiteral("elements"));
            m_thrown = m_reader.property(QStringLiteral("thrown"));
        }
        QJSValue read = (what == Reading::entries ? m_entries : m_elements).call({ value });
        if (read.strictlyEquals(m_thrown)) {
            const QJSValue error = m_thrown.property(QStringLiteral("value"));
            m_thrown.deleteProperty(QStringLiteral("value"));
            throw ResultRefused { QStringLiteral("Reading the result failed: ") + error.toString() };
        }
        if (read.isError()) {
            // The engine itself refused (an interrupted run, say).
            throw ResultRefused { read.toString() };
        }
        return read;
    }

    QJSValue cleanArray(const QJSValue& original)
    {
        QJSValue copy = m_engine.newArray();
        quint32 next = 0;
        forEachElement(
            original, [](quint32) {}, [&](const QJSValue& element) { copy.setProperty(next++, clean(element)); });
        return copy;
    }

    // The elements of an array that are not null, after its declared length
    // has passed the limit; `sized` learns the length first.
    template <class Sized, class Take> void forEachElement(const QJSValue& original, Sized sized, Take take)
    {
        const double declared = original.property(QStringLiteral("length")).toNumber();
        if (declared > static_cast<double>(m_limits.maxArrayElements)) {
            throw ResultRefused { QStringLiteral("RangeError: Result array of %1 elements, more than %2 (program "
                                                 "setting %3)")
                                      .arg(declared, 0, 'f', 0)
                                      .arg(m_limits.maxArrayElements)
                                      .arg(QLatin1String(maxArrayElementsSettingKey)) };
        }
        const QJSValue array = read(Reading::elements, original);
        const quint32 length = array.property(QStringLiteral("length")).toUInt();
        sized(length);
        for (quint32 i = 0; i < length; ++i) {
            const QJSValue element = array.property(i);
            if (!element.isNull()) {
                take(element);
            }
        }
    }

    // The named members of an object that are neither null nor undefined,
    // their names counted against the limit.
    template <class Take> void forEachEntry(const QJSValue& object, Take take)
    {
        const QJSValue entries = read(Reading::entries, object);
        const quint32 length = entries.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i + 1 < length; i += 2) {
            const QJSValue member = entries.property(i + 1);
            if (member.isNull() || member.isUndefined()) {
                continue;
            }
            QString name = entries.property(i).toString();
            count(2 * static_cast<qint64>(name.size()));
            take(std::move(name), member);
        }
    }

    QJSValue cleanObject(const QJSValue& object)
    {
        QJSValue copy = m_engine.newObject();
        forEachEntry(object, [&](const QString& name, const QJSValue& member) {
            QJSValue cleaned = clean(member);
            if (!cleaned.isUndefined()) {
                copy.setProperty(name, cleaned);
            }
        });
        return copy;
    }

    QJSEngine& m_engine;
    ScriptValueLimits m_limits;
    qint64 m_bytes = 0;
    QJSValue m_reader;
    QJSValue m_entries;
    QJSValue m_elements;
    QJSValue m_thrown;
    // Carries a single value through the engine's own conversion of array
    // elements, for the values whose form inside a list or map only that
    // conversion knows (a number kept as an integer or as a double).
    QJSValue m_box;
    QJSValue m_arrayBufferPrototype;
    std::vector<QJSValue> m_path;
};

} // namespace

void fixValueLimits(QJSEngine& engine, const ScriptValueLimits& limits)
{
    engine.setProperty(valueLimitsProperty, limits.maxValueBytes);
    engine.setProperty(arrayLimitProperty, limits.maxArrayElements);
}

bool nestedTooDeep(const QVariantList& arguments)
{
    // Walked without recursion: the check must not need the stack it protects.
    std::vector<std::pair<QVariant, int>> pending;
    for (const QVariant& argument : arguments) {
        pending.emplace_back(argument, 1);
    }
    while (!pending.empty()) {
        auto [value, depth] = std::move(pending.back());
        pending.pop_back();
        if (value.userType() == QMetaType::QVariantList) {
            if (depth > maxConversionDepth) {
                return true;
            }
            // Read as const, as the map below: a loop over the list itself
            // would copy every element of a list it shares.
            const QVariantList list = value.toList();
            for (const QVariant& element : list) {
                pending.emplace_back(element, depth + 1);
            }
        } else if (value.userType() == QMetaType::QVariantMap) {
            if (depth > maxConversionDepth) {
                return true;
            }
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                pending.emplace_back(it.value(), depth + 1);
            }
        }
    }
    return false;
}

QJSValueList processArgumentList(QJSEngine& engine, const QVariantList& arguments)
{
    QJSValueList values;
    values.reserve(arguments.size());
    for (const QVariant& argument : arguments) {
        values.append(toQJSValue(engine, argument));
    }
    return values;
}

QJSValue toQJSValue(QJSEngine& engine, const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QJSValue(QJSValue::UndefinedValue);
    case QMetaType::Bool:
        return QJSValue(value.toBool());
    case QMetaType::Int:
        return QJSValue(value.toInt());
    case QMetaType::UInt:
        return QJSValue(value.toUInt());
    // Script numbers are doubles: 64-bit integers go through double, exact up
    // to 2^53, instead of being cut to 32 bits.
    case QMetaType::LongLong:
    case QMetaType::Long:
        return QJSValue(static_cast<double>(value.toLongLong()));
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return QJSValue(static_cast<double>(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QJSValue(value.toDouble());
    case QMetaType::QString:
        return QJSValue(value.toString());
    case QMetaType::QVariantMap: {
        QJSValue object = engine.newObject();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            object.setProperty(it.key(), toQJSValue(engine, it.value()));
        }
        return object;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        QJSValue array = engine.newArray(static_cast<uint>(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            array.setProperty(static_cast<quint32>(i), toQJSValue(engine, list.at(i)));
        }
        return array;
    }
    default:
        SPDLOG_ERROR("ScriptEngine::processArgumentList(): Argument of invalid type {} ({}) submitted.",
            value.typeName() != nullptr ? value.typeName() : "", value.userType());
        return QJSValue(QJSValue::UndefinedValue);
    }
}

QJSValue cleanResultValue(QJSEngine& engine, const QJSValue& value)
{
    return ResultCleaner(engine).clean(value);
}

QVariant cleanResultVariant(QJSEngine& engine, const QJSValue& value)
{
    return ResultCleaner(engine).cleanedVariant(value);
}

ScriptResult processResult(
    QJSEngine& engine, const QString& runId, const QJSValue& value, const QString& documentGraphId)
{
    if (value.isError()) {
        const int line = value.property(QStringLiteral("lineNumber")).toInt();
        const int column = value.property(QStringLiteral("columnNumber")).toInt();
        const QString fileName = textProperty(value, QStringLiteral("fileName"));
        QString error = fileName.isEmpty() ? QStringLiteral("Line ")
                                           : QStringLiteral("In script \"") + fileName + QStringLiteral("\" at line ");
        error += QString::number(line) + QLatin1Char(':') + QString::number(column) + QStringLiteral(": ")
            + value.toString();
        SPDLOG_ERROR("[js]: {}", toStd(textProperty(value, QStringLiteral("stack"))));
        return errorResult(runId, std::move(error), documentGraphId);
    }
    QVariant cleaned;
    try {
        cleaned = cleanResultVariant(engine, value);
    } catch (const ResultTooDeep&) {
        QString error = QStringLiteral("Return value nested deeper than %1 levels").arg(maxResultDepth);
        SPDLOG_ERROR("[js]: {}", toStd(error));
        return errorResult(runId, std::move(error), documentGraphId);
    } catch (ResultRefused& refused) {
        SPDLOG_ERROR("[js]: {}", toStd(refused.error));
        return errorResult(runId, std::move(refused.error), documentGraphId);
    }
    return ScriptResult { ScriptResult::Type::Success, runId, QString(), std::move(cleaned), documentGraphId };
}

ScriptResult processThrownValue(
    QJSEngine& engine, const QString& runId, const QJSValue& value, const QString& documentGraphId)
{
    if (value.isError()) {
        return processResult(engine, runId, value, documentGraphId);
    }
    QString error = QStringLiteral("Uncaught exception: ") + value.toString();
    SPDLOG_ERROR("[js]: {}", toStd(error));
    return errorResult(runId, std::move(error), documentGraphId);
}

} // namespace kelo::backend
