/*
 * Reads a graph input from a cereal archive in two steps: GraphInput::load takes the type first,
 * then loadContent fills the InputContent specialization of that type from "content". The filled
 * struct becomes the active alternative of a variant, so the held alternative also tells which
 * type was read. A further input type needs a specialization, a variant alternative, a switch case
 * and a class version line.
 */
#pragma once
// The inputs of graphManipulator.add: {"type": input type name, "content":
// the content of that type}.

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/documentgraph/inputtype.h>
#include <nkcore/classversions.h>
#include <nkgeo/d2/layered.h>
#include <nkserialization/d2/layered.h>

#include <QByteArray>
#include <QString>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <memory>
#include <variant>

namespace kelo::backend {

// Only declared, so using the content of an input type that has no specialization below fails to
// compile.
template <kelo::InputType T> struct InputContent;

template <> struct InputContent<kelo::InputType::undefined> {
    // Reads no members, though GraphInput still asks the archive for a "content" entry around it.
    template <class Archive> void load(Archive& /*ar*/, std::uint32_t /*version*/) { }
};

// A project file.
template <> struct InputContent<kelo::InputType::documentGraph> {
    QByteArray data;
    QString id;
    // The version is ignored: content of any version is read under the same names.
    template <class Archive> void load(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::make_nvp("data", data), cereal::make_nvp("id", id));
    }
};

// A STEP file.
template <> struct InputContent<kelo::InputType::assembly> {
    QByteArray data;
    QString id;
    template <class Archive> void load(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::make_nvp("data", data), cereal::make_nvp("id", id));
    }
};

template <> struct InputContent<kelo::InputType::layered> {
    nkgeo::d2::Layered data;
    double thickness = 0.;
    double tolerance = 0.;
    QString name;
    QString id;
    template <class Archive> void load(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::make_nvp("data", data), cereal::make_nvp("thickness", thickness),
            cereal::make_nvp("tolerance", tolerance), cereal::make_nvp("name", name), cereal::make_nvp("id", id));
    }
};

template <> struct InputContent<kelo::InputType::twoDimRep> {
    // Shared and const, so copies of the input refer to one representation.
    std::shared_ptr<const kelo::cam::TwoDimRepresentation> twoDimRep;
    double thickness = 0.;
    QString name;
    QString id;
    template <class Archive> void load(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::make_nvp("twoDimRep", twoDimRep), cereal::make_nvp("thickness", thickness),
            cereal::make_nvp("name", name), cereal::make_nvp("id", id));
    }
};

struct GraphInput {
    // The undefined content comes first, so a default-constructed GraphInput holds it until load
    // replaces it.
    std::variant<InputContent<kelo::InputType::undefined>, InputContent<kelo::InputType::documentGraph>,
        InputContent<kelo::InputType::assembly>, InputContent<kelo::InputType::layered>,
        InputContent<kelo::InputType::twoDimRep>>
        content;

    template <class Archive> void load(Archive& ar)
    {
        // The type has to be known before "content" is touched, as it selects the struct to read
        // into: layered leads to loadContent<layered>, which leaves InputContent<layered> in the
        // variant.
        kelo::InputType type = kelo::InputType::undefined;
        ar(cereal::make_nvp("type", type));
        switch (type) {
        case kelo::InputType::undefined:
            loadContent<kelo::InputType::undefined>(ar);
            break;
        case kelo::InputType::documentGraph:
            loadContent<kelo::InputType::documentGraph>(ar);
            break;
        case kelo::InputType::assembly:
            loadContent<kelo::InputType::assembly>(ar);
            break;
        case kelo::InputType::layered:
            loadContent<kelo::InputType::layered>(ar);
            break;
        case kelo::InputType::twoDimRep:
            loadContent<kelo::InputType::twoDimRep>(ar);
            break;
        }
    }

private:
    template <kelo::InputType T, class Archive> void loadContent(Archive& ar)
    {
        // Filled as a local first: if the archive throws halfway, the variant keeps what it held
        // before.
        InputContent<T> value;
        ar(cereal::make_nvp("content", value));
        content = std::move(value);
    }
};

} // namespace kelo::backend

NK_CLASS_VERSION(kelo::backend::InputContent<kelo::InputType::undefined>)
NK_CLASS_VERSION(kelo::backend::InputContent<kelo::InputType::documentGraph>)
NK_CLASS_VERSION(kelo::backend::InputContent<kelo::InputType::assembly>)
NK_CLASS_VERSION(kelo::backend::InputContent<kelo::InputType::layered>)
NK_CLASS_VERSION(kelo::backend::InputContent<kelo::InputType::twoDimRep>)
