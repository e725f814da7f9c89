#include "widgetconfigloader.h"

#include "archiveconfigurations.h"
#include "fromqvariant.h"
#include "widgetcontentforms.h"
#include "widgetresultforms.h"

#include <kelo/scripting/conversionexception.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <cstddef>
#include <typeinfo>
#include <utility>
#include <variant>

namespace kelo::backend::detail {

namespace {

using namespace kelo::api::ui;

using InputArchive = Api<nkqtbase::QVariantInputArchive>;

// The content map as the script gave it, for the records that keep it. A
// content given as a list was read from its first element.
QVariantMap contentMap(InputArchive& ar)
{
    QVariant content = std::get<QVariantMap>(std::as_const(ar).top()).value(QStringLiteral("content"));
    if (content.userType() == QMetaType::QVariantList) {
        content = content.toList().value(0);
    }
    return content.toMap();
}

template <std::size_t N> WidgetConfig readContent(InputArchive& ar)
{
    using Content = std::variant_alternative_t<N, WidgetConfigVariant>;
    if constexpr (requires(Content c) { c.content; }) {
        WidgetContentForm<static_cast<WidgetType>(N)> form;
        ar(cereal::make_nvp("content", form));
        return Content { contentMap(ar) };
    } else {
        Content content;
        ar(cereal::make_nvp("content", content));
        return content;
    }
}

WidgetConfig readConfig(InputArchive& ar)
{
    // The type is read and matched before the content is looked at, so a
    // wrong type fails whatever the content holds.
    WidgetType type {};
    ar(cereal::make_nvp("type", type));
    using Reader = WidgetConfig (*)(InputArchive&);
    static constexpr auto readers = []<std::size_t... N>(std::index_sequence<N...>)
    {
        return std::array<Reader, sizeof...(N)> { &readContent<N>... };
    }
    (std::make_index_sequence<std::variant_size_v<WidgetConfigVariant>>());
    return readers.at(static_cast<std::size_t>(type))(ar);
}

} // namespace

WidgetConfig widgetConfigFromQVariant(ApiReferencer* referencer, const QVariant& value)
{
    const QVariant plain = plainScriptValue(value);
    try {
        InputArchive ar(plain, referencer);
        return readConfig(ar);
    } catch (...) {
        // The reason is dropped: the script learns only that the whole
        // configuration did not convert.
        throw ConversionException(typeid(WidgetConfigVariant), &value);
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
