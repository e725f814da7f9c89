#include "scriptengineconversion.h"

#include <QJSEngine>
#include <QJSValueIterator>

#include <spdlog/spdlog.h>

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

// Returned values deeper than this are refused rather than walked: the walk
// (and the engine's own conversion to QVariant) recurses once per level.
constexpr int maxResultDepth = 1000;

struct ResultTooDeep { };

class ResultCleaner {
public:
    explicit ResultCleaner(QJSEngine& engine)
        : m_engine(engine)
    {
    }

    QJSValue clean(const QJSValue& value)
    {
        if (!value.isObject() || keptAsItIs(value)) {
            return value;
        }
        if (onPath(value)) {
            // A cycle: the value has no tree form; drop it like undefined.
            return QJSValue(QJSValue::UndefinedValue);
        }
        if (static_cast<int>(m_path.size()) >= maxResultDepth) {
            throw ResultTooDeep {};
        }
        m_path.push_back(value);
        QJSValue copy = value.isArray() ? cleanArray(value) : cleanObject(value);
        m_path.pop_back();
        return copy;
    }

private:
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

    QJSValue cleanArray(const QJSValue& array)
    {
        QJSValue copy = m_engine.newArray();
        const quint32 length = array.property(QStringLiteral("length")).toUInt();
        quint32 next = 0;
        for (quint32 i = 0; i < length; ++i) {
            const QJSValue element = array.property(i);
            if (element.isNull()) {
                continue;
            }
            copy.setProperty(next++, clean(element));
        }
        return copy;
    }

    QJSValue cleanObject(const QJSValue& object)
    {
        QJSValue copy = m_engine.newObject();
        QJSValueIterator it(object);
        while (it.hasNext()) {
            it.next();
            const QJSValue member = it.value();
            if (member.isNull() || member.isUndefined()) {
                continue;
            }
            QJSValue cleaned = clean(member);
            if (!cleaned.isUndefined()) {
                copy.setProperty(it.name(), cleaned);
            }
        }
        return copy;
    }

    QJSEngine& m_engine;
    QJSValue m_arrayBufferPrototype;
    std::vector<QJSValue> m_path;
};

} // namespace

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

bool isIncomplete(const QJSValue& value)
{
    return value.isError()
        && value.property(QStringLiteral("message")).toString().contains(QLatin1String("Expected token"));
}

QJSValue cleanResultValue(QJSEngine& engine, const QJSValue& value)
{
    return ResultCleaner(engine).clean(value);
}

ScriptResult processResult(
    QJSEngine& engine, const QString& runId, const QJSValue& value, const QString& documentGraphId)
{
    if (value.isError()) {
        if (isIncomplete(value)) {
            return ScriptResult { ScriptResult::Type::Incomplete, runId, QString(), QVariant(), documentGraphId };
        }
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
    QJSValue cleaned;
    try {
        cleaned = cleanResultValue(engine, value);
    } catch (const ResultTooDeep&) {
        QString error = QStringLiteral("Return value nested deeper than %1 levels").arg(maxResultDepth);
        SPDLOG_ERROR("[js]: {}", toStd(error));
        return errorResult(runId, std::move(error), documentGraphId);
    }
    return ScriptResult { ScriptResult::Type::Success, runId, QString(), cleaned.toVariant(), documentGraphId };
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
