#pragma once
// A script argument that may take one of several shapes: the first shape that
// loads wins.

#include <kelo/scripting/conversionexception.h>
#include <nkcore/nkexception.h>

#include <QVariant>

#include <cstddef>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>

namespace kelo::backend {

template <class... Ts> class ApiVariant {
public:
    using Variant = std::variant<Ts...>;

    ApiVariant() = default;
    explicit ApiVariant(Variant value)
        : m_value(std::move(value))
    {
    }

    const Variant& variant() const noexcept { return m_value; }
    std::size_t index() const noexcept { return m_value.index(); }

    // Each alternative is first tried on a copy of the value in an archive of
    // its own, so a miss leaves the real archive where it was; only the
    // alternative that loads is read again from the real archive, which then
    // advances exactly as for a plain argument of that type.
    template <class Archive> void load(Archive& ar)
    {
        const QVariant value = currentValue(ar);
        if (!loadFirstFitting<0>(ar, value)) {
            throw NKCerealException("Cannot successfully unserialize argument of type "
                + detail::demangledTypeName(typeid(ApiVariant).name()));
        }
    }

private:
    template <class Archive> static QVariant currentValue(Archive& ar)
    {
        const auto& node = std::as_const(ar).top();
        if (const auto* plain = std::get_if<QVariant>(&node)) {
            return *plain;
        }
        if (const auto* cursor = std::get_if<typename Archive::ListCursor>(&node)) {
            return QVariant(cursor->list);
        }
        return QVariant(std::get<QVariantMap>(node));
    }

    template <class T, class Archive> static bool loads(Archive& ar, const QVariant& value)
    {
        try {
            Archive trial(value, ar.referencer());
            T alternative {};
            trial(alternative);
            return true;
        } catch (...) {
            return false;
        }
    }

    template <std::size_t I, class Archive> bool loadFirstFitting(Archive& ar, const QVariant& value)
    {
        if constexpr (I == sizeof...(Ts)) {
            return false;
        } else {
            using T = std::variant_alternative_t<I, Variant>;
            if (!loads<T>(ar, value)) {
                return loadFirstFitting<I + 1>(ar, value);
            }
            T alternative {};
            ar(alternative);
            m_value.template emplace<I>(std::move(alternative));
            return true;
        }
    }

    Variant m_value;
};

// The alternative's own hooks step into and past the value; the variant adds
// no step of its own, so a list given for it is not entered twice.
template <class Archive, class... Ts> void prologue(Archive&, const ApiVariant<Ts...>&) { }
template <class Archive, class... Ts> void epilogue(Archive&, const ApiVariant<Ts...>&) { }

} // namespace kelo::backend
