#pragma once
// The serialisation of every row type, and the class versions registered for
// them. Include this where rows pass through an archive; code that only holds
// tables needs anytable.h alone.
//
// One routine serves every archive. Members go by name in script values and
// JSON text and by position in binary forms; the kind of archive decides only
// how two member kinds travel:
// - a process type: its name in the value archives (script values, JSON text
//   of tables), its number elsewhere (binary blobs, legacy JSON records);
//   a number outside the enumeration fails the read;
// - a boolean: one byte in binary forms, read as byte != 0; a JSON or script
//   boolean elsewhere.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tablekeys.h>
#include <kelo/base/data/usertables/tabletypelist.h>
#include <kelo/base/documentgraph/processtype.h>
#include <nkcore/nkexception.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive_leaves.h>
#include <nkqtbase/qvariantinputarchive_stack.h>
#include <nkqtbase/qvariantoutputarchive_stack.h>

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cereal/cereal.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>

namespace kelo::rowapi::detail {

template <class Archive>
inline constexpr bool valueArchive = nkqtbase::ValueOutputArchive<Archive> || nkqtbase::ValueInputArchive<Archive>;

template <class Archive>
inline constexpr bool binaryArchive = !valueArchive<Archive> && !cereal::traits::is_text_archive<Archive>::value;

template <class Archive> inline constexpr bool loading = Archive::is_loading::value;

template <class Archive> void processTypeMember(Archive& ar, const char* name, ProcessType& value)
{
    if constexpr (valueArchive<Archive>) {
        ar(cereal::make_nvp(name, value));
    } else if constexpr (loading<Archive>) {
        std::int32_t number = 0;
        ar(cereal::make_nvp(name, number));
        if (number < 0 || static_cast<std::size_t>(number) >= nkenum::count<ProcessType>()) {
            throw NKCerealException("Process type out of range: " + std::to_string(number));
        }
        value = static_cast<ProcessType>(number);
    } else {
        auto number = static_cast<std::int32_t>(value);
        ar(cereal::make_nvp(name, number));
    }
}

template <class Archive> void booleanMember(Archive& ar, const char* name, bool& value)
{
    if constexpr (binaryArchive<Archive>) {
        std::uint8_t byte = value ? 1 : 0;
        ar(cereal::make_nvp(name, byte));
        if constexpr (loading<Archive>) {
            value = byte != 0;
        }
    } else {
        ar(cereal::make_nvp(name, value));
    }
}

// The reader of table texts (JSON). A member's value must be of the member's
// own JSON kind: a number a JSON number, a text a JSON string, a boolean true
// or false, an integer a whole number within its range. Any other value (a
// numeric text for a number too: the program writes numbers as numbers) makes
// the text no table of its type, as a missing member does. A number that is
// not finite has no JSON form: the writer gives null, read back as NaN.
// Script values keep their conversions.
template <class Archive>
inline constexpr bool tableTextArchive = std::is_same_v<Archive, nkqtbase::PlainTrue<nkqtbase::QVariantInputArchive>>;

// The class version that the first row of a table text gives is the row
// type's version as the writer writes it: a whole JSON number from 0 to
// 4294967295. Another value (a text, a fraction, a boolean, null) makes the
// text no table of its type, as a member of the wrong kind does.
inline bool isTableTextVersion(const QVariant& value)
{
    if (!nkqtbase::isNumberValue(value)) {
        return false;
    }
    try {
        nkqtbase::detail::input::strictNumber<std::uint32_t>(value);
        return true;
    } catch (...) {
        return false;
    }
}

template <class M> M tableTextValue(const QVariant& value)
{
    const int kind = value.userType();
    if constexpr (std::is_same_v<M, QString>) {
        if (kind == QMetaType::QString) {
            return value.toString();
        }
    } else if constexpr (std::is_same_v<M, bool>) {
        if (kind == QMetaType::Bool) {
            return value.toBool();
        }
    } else {
        static_assert(std::is_same_v<M, double> || std::is_same_v<M, std::int32_t>);
        if constexpr (std::is_same_v<M, double>) {
            if (kind == QMetaType::Nullptr) {
                return std::numeric_limits<double>::quiet_NaN();
            }
        }
        if (nkqtbase::isNumberValue(value)) {
            return nkqtbase::detail::input::strictNumber<M>(value);
        }
    }
    throw NKCerealException("Table text holds " + nkqtbase::valueKindName(value) + " where "
        + (std::is_same_v<M, QString>     ? "a string"
                : std::is_same_v<M, bool> ? "a boolean"
                                          : "a number")
        + " is expected");
}

// One member under `name`. Instantiated per archive and member kind only, not
// per row type, and kept out of line: the 57 row types share a handful of
// these instead of each inlining its own copy of the archive's work.
template <class Archive, class M> [[gnu::noinline]] void member(Archive& ar, const char* name, M& value)
{
    if constexpr (tableTextArchive<Archive> && !std::is_same_v<M, ProcessType>) {
        QVariant text;
        ar(cereal::make_nvp(name, text));
        value = tableTextValue<M>(text);
    } else if constexpr (std::is_same_v<M, ProcessType>) {
        processTypeMember(ar, name, value);
    } else if constexpr (std::is_same_v<M, bool>) {
        booleanMember(ar, name, value);
    } else {
        ar(cereal::make_nvp(name, value));
    }
}

template <class Archive, Type N> void serializeRow(Archive& ar, Row<N>& row, std::uint32_t version)
{
    using Layout = RowLayout<N>;
    std::apply(
        [&](const auto&... fields) {
            ((version >= fields.since ? member(ar, fields.nameIn(version), row.*(fields.member)) : void()), ...);
        },
        Layout::fields);
    if constexpr (loading<Archive> && requires { Layout::afterLoad(row, version); }) {
        Layout::afterLoad(row, version);
    }
}

} // namespace kelo::rowapi::detail

#define KELO_ROWAPI_REGISTER_VERSION(name)                                                                             \
    CEREAL_CLASS_VERSION(                                                                                              \
        kelo::rowapi::Row<kelo::rowapi::Type::name>, kelo::rowapi::tableVersion(kelo::rowapi::Type::name))
KELO_ROWAPI_TABLE_TYPES(KELO_ROWAPI_REGISTER_VERSION)
#undef KELO_ROWAPI_REGISTER_VERSION
