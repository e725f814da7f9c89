#pragma once
// Value input archive loads of leaf values: numbers, strings, byte arrays, held
// variants and free-form maps. Each reads the plain value on top; the epilogue
// then moves a list on to its next element.

#include <nkqtbase/qvariantinputarchive_kinds.h>
#include <nkqtbase/qvariantinputarchive_stack.h>
#include <nkqtbase/qvariantinputarchive_typename.h>
#include <nkqtbase/refusedvalue.h>

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace nkqtbase {

namespace detail::input {

template <class T> constexpr int leafMetaType()
{
    if constexpr (std::is_same_v<T, bool>) {
        return QMetaType::Bool;
    } else if constexpr (std::is_same_v<T, int>) {
        return QMetaType::Int;
    } else if constexpr (std::is_same_v<T, unsigned int>) {
        return QMetaType::UInt;
    } else {
        return QMetaType::Double;
    }
}

// The plain value on top, or the wrong-status failure `message`.
template <class A> QVariant& plainTop(A& ar, const char* message)
{
    auto* value = std::get_if<QVariant>(&ar.top());
    if (value == nullptr) {
        throw NKCerealException(message);
    }
    return *value;
}

// The number of a node in the strict form: a number, or text that reads as
// one; a boolean or other text is none. An integer must be whole and within
// its type's range.
template <class T> T strictNumber(const QVariant& node)
{
    bool ok = false;
    double number = 0.0;
    switch (node.userType()) {
    case QMetaType::Bool:
        break;
    case QMetaType::QString:
        number = node.toString().toDouble(&ok);
        break;
    default:
        number = node.toDouble(&ok);
        break;
    }
    if (!ok) {
        throw NKCerealException("No conversion to " + readableTypeName<T>());
    }
    if constexpr (std::is_integral_v<T>) {
        const auto text = [](double x) { return QString::number(x, 'g', 17).toStdString(); };
        if (std::floor(number) != number) {
            throw RefusedValue(text(number) + ", which is not a whole number");
        }
        constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
        if (number < lowest || number > highest) {
            throw RefusedValue(
                text(number) + ", which is out of range (from " + text(lowest) + " to " + text(highest) + ")");
        }
        return static_cast<T>(number);
    } else {
        return number;
    }
}

} // namespace detail::input

// Any convertible node is accepted; a conversion that fails for the particular
// value (text that is no number) gives zero, as Qt's own conversion does. An
// archive of the strict form takes numbers only as detail::input::strictNumber does.
template <ValueInputArchive A, detail::input::FundamentalLeaf T> void load(A& ar, T& value)
{
    const QVariant& node = detail::input::plainTop(ar, "Error loading fundamental type: wrong status.");
    if constexpr (A::strictForm && !std::is_same_v<T, bool>) {
        value = detail::input::strictNumber<T>(node);
    } else {
        if (!node.canConvert(detail::input::leafMetaType<T>())) {
            throw NKCerealException("No conversion to " + detail::input::readableTypeName<T>());
        }
        value = qvariant_cast<T>(node);
    }
}

template <ValueInputArchive A> void load(A& ar, std::string& value)
{
    const QVariant& node = detail::input::plainTop(ar, "Error loading string type: wrong status");
    if (!node.canConvert(QMetaType::QString)) {
        throw NKCerealException("No conversion to string");
    }
    value = node.toString().toStdString();
}

template <ValueInputArchive A> void load(A& ar, QString& value)
{
    const QVariant& node = detail::input::plainTop(ar, "Error loading Qstring type: wrong status");
    if (!node.canConvert(QMetaType::QString)) {
        throw NKCerealException("No conversion to string");
    }
    value = node.toString();
}

template <ValueInputArchive A> void load(A& ar, QByteArray& value)
{
    value = detail::input::plainTop(ar, "Error loading QByteArray: wrong status").toByteArray();
}

template <ValueInputArchive A> void load(A& ar, QVariant& value)
{
    value = std::move(detail::input::plainTop(ar, "Error loading fundamental: wrong status"));
}

template <ValueInputArchive A> void load(A& ar, QVariantMap& value)
{
    if (!ar.enterMap()) {
        throw NKCerealException("Error loading QVariantMap: wrong status");
    }
    value = std::move(std::get<QVariantMap>(ar.top()));
}

template <ValueInputArchive A, class T>
requires detail::input::LeafValue<std::remove_cv_t<T>>
void epilogue(A& ar, const T&)
{
    ar.nextListElement();
}

} // namespace nkqtbase
