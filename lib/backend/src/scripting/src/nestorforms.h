#pragma once
// Script values of the nesting requests: the parts with their counts, the
// sheet outline, and the nesting's time budget. Polygons arrive as
// {"path": [...]} and must be closed ("Non-closed Path").

#include "geometryarguments.h"

#include <kelo/base/cam/nestorinput.h>

#include <cereal/cereal.hpp>

namespace kelo::cam {

template <class Archive> void serialize(Archive& ar, NestorInput::Part& part)
{
    ar(cereal::make_nvp("iop", part.iop), cereal::make_nvp("minCount", part.minCount),
        cereal::make_nvp("maxCount", part.maxCount),
        cereal::make_nvp("fixedRotations", nkserialization::listOf(part.fixedRotations)));
}

template <class Archive> void serialize(Archive& ar, NestorInput& input)
{
    ar(cereal::make_nvp("parts", nkserialization::listOf(input.parts)),
        cereal::make_nvp("targetBoundary", input.targetBoundary),
        cereal::make_nvp("nestingDistance", input.nestingDistance));
}

template <class Archive> void serialize(Archive& ar, NestorConfig& config)
{
    ar(cereal::make_nvp("timeout", config.timeout),
        cereal::make_nvp("numRelevantNestings", config.numRelevantNestings));
}

template <class Archive> void serialize(Archive& ar, SheetUpdateInput& input)
{
    ar(cereal::make_nvp("nestorInput", input.nestorInput), cereal::make_nvp("nestorConfig", input.nestorConfig));
}

} // namespace kelo::cam
