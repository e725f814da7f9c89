#pragma once
// The script forms of vertices paired with per-node data, and of article
// attributes, as the graph manipulator takes them.

#include "legacyattachment.h"
#include "vertexobject.h"

#include <kelo/base/documentgraph/graphnode.h>
#include <nkcore/classversions.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <vector>

namespace kelo::backend {

struct VertexWithUserData {
    VertexObject vertex;
    QVariantMap userData;

    template <class Archive> void load(Archive& ar)
    {
        ar(cereal::make_nvp("vertex", vertex), cereal::make_nvp("userData", userData));
    }
};

struct VertexWithMultiplicity {
    VertexObject vertex;
    std::int32_t multiplicity = 0;

    template <class Archive> void load(Archive& ar)
    {
        ar(cereal::make_nvp("vertex", vertex), cereal::make_nvp("multiplicity", multiplicity));
    }
};

struct VertexWithProcessTypeData {
    VertexObject vertex;
    QString processId;
    bool forced = false;

    template <class Archive> void load(Archive& ar)
    {
        ar(cereal::make_nvp("vertex", vertex), cereal::make_nvp("processId", processId),
            cereal::make_nvp("forced", forced));
    }
};

// The attributes of an article: {"userData"}. Class version 0 is the older
// form {"name", "attachments"}, whose content is read and dropped.
struct ScriptArticleAttributes {
    kelo::ArticleAttributes value;

    template <class Archive> void load(Archive& ar, std::uint32_t version)
    {
        if (version == 0) {
            // Read in their own form, so that malformed attachments fail the
            // whole argument, and then dropped.
            QString name;
            std::vector<kelo::legacy::Attachment> attachments;
            ar(cereal::make_nvp("name", name), cereal::make_nvp("attachments", attachments));
            return;
        }
        ar(cereal::make_nvp("userData", value.userData));
    }
};

} // namespace kelo::backend

NK_CLASS_VERSION(kelo::backend::ScriptArticleAttributes)
