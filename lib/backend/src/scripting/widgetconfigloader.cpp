#include "scripting/widgetconfigloader.h"

#include "scripting/archiveconfigurations.h"
#include "scripting/conversionexception.h"

#include "nkqtbase/archiveconfigurations.h"
#include "nkqtbase/qvariantinputarchive.h"
#include "nkqtbase/qvariantoutputarchive.h"

#include "nkenum/nkenum.h"

#include <QJSValue>

#include <array>
#include <utility>

namespace kelo::backend::detail {

namespace {

using namespace kelo::api::ui;

using InputArchive = nkqtbase::Plain<nkqtbase::QVariantInputArchive>;

// Every failure of the whole configuration is one and the same.
struct Refused {};

QVariantMap mapOf(const QVariant& value)
{
    const QVariant plain = value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    if (plain.userType() != QMetaType::QVariantMap) {
        throw Refused {};
    }
    return plain.toMap();
}

QString plainText(const QVariantMap& map, const char* key)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it == map.constEnd() || it->userType() != QMetaType::QString) {
        throw Refused {};
    }
    return it->toString();
}

template <class Enum> Enum enumFrom(const QVariantMap& map, const char* key)
{
    const auto value = nkenum::tryFromString<Enum>(plainText(map, key).toStdString());
    if (!value) {
        throw Refused {};
    }
    return *value;
}

template <class Record> Record recordFrom(const QVariant& tree)
{
    Record record;
    try {
        InputArchive ar(tree);
        ar(record);
    } catch (...) {
        throw Refused {};
    }
    return record;
}

template <std::size_t... N>
FormWidgetConfig formWidgetFrom(FormWidgetType type, const QVariant& content, std::index_sequence<N...>)
{
    using Reader = FormWidgetConfig (*)(const QVariant&);
    static constexpr std::array<Reader, sizeof...(N)> readers {
        [](const QVariant& c) -> FormWidgetConfig {
            return recordFrom<FormWidgetConfigContent<static_cast<FormWidgetType>(N)>>(c);
        }...
    };
    return readers[static_cast<std::size_t>(type)](content);
}

FormRowConfig formRowFrom(const QVariant& value)
{
    const QVariantMap row = mapOf(value);
    FormRowConfig result;
    result.key = plainText(row, "key");
    result.name = plainText(row, "name");
    const QVariantMap config = mapOf(row.value(QStringLiteral("config")));
    const auto type = enumFrom<FormWidgetType>(config, "type");
    if (!config.contains(QStringLiteral("content"))) {
        throw Refused {};
    }
    result.config = formWidgetFrom(type, config.value(QStringLiteral("content")),
        std::make_index_sequence<nkenum::count<FormWidgetType>()>());
    return result;
}

template <WidgetType T> WidgetConfigContent<T> contentFrom(const QVariantMap& content)
{
    if constexpr (requires(WidgetConfigContent<T> c) { c.content; }) {
        return WidgetConfigContent<T> { content };
    } else if constexpr (T == WidgetType::formEditor) {
        const QVariant rows = content.value(QStringLiteral("rows"));
        if (rows.userType() != QMetaType::QVariantList) {
            throw Refused {};
        }
        WidgetConfigContent<T> result;
        for (const QVariant& row : rows.toList()) {
            result.rows.push_back(formRowFrom(row));
        }
        return result;
    } else {
        return recordFrom<WidgetConfigContent<T>>(content);
    }
}

template <std::size_t... N>
WidgetConfig widgetConfigFrom(WidgetType type, const QVariantMap& content, std::index_sequence<N...>)
{
    using Reader = WidgetConfig (*)(const QVariantMap&);
    static constexpr std::array<Reader, sizeof...(N)> readers {
        [](const QVariantMap& c) -> WidgetConfig { return contentFrom<static_cast<WidgetType>(N)>(c); }...
    };
    return readers[static_cast<std::size_t>(type)](content);
}

} // namespace

WidgetConfig widgetConfigFromQVariant(const QVariant& value)
{
    try {
        const QVariantMap map = mapOf(value);
        const auto type = enumFrom<WidgetType>(map, "type");
        const auto content = map.constFind(QStringLiteral("content"));
        if (content == map.constEnd()) {
            throw Refused {};
        }
        return widgetConfigFrom(type, mapOf(*content), std::make_index_sequence<nkenum::count<WidgetType>()>());
    } catch (const Refused&) {
        throw ConversionException(typeid(WidgetConfigVariant));
    }
}

QVariant widgetResultToQVariant(const std::optional<WidgetResult>& result, ApiReferencer* referencer)
{
    if (!result) {
        return {};
    }
    QVariant tree;
    {
        Api<nkqtbase::QVariantOutputArchive> ar(tree, referencer);
        ar(*result);
    }
    return tree;
}

} // namespace kelo::backend::detail
