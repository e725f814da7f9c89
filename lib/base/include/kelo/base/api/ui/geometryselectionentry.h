#pragma once
// One selection of a geometry selector: the faces or edges picked together and
// the free data the user gave them (a colour, say).

#include <kelo/base/geometryentity/geometryentity.h>
#include <nkcore/nkstd/vector.h>

#include <QVariantMap>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

namespace kelo::api::ui {

struct GeometrySelectionEntry {
    nkstd::vector<kelo::GeometryEntity> entities;
    QVariantMap data;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("entities", entities), cereal::make_nvp("data", data));
    }
};

} // namespace kelo::api::ui
