#pragma once
// Script values of the nesting requests: the parts with their counts, the
// sheet outline, and the nesting's time budget. Polygons arrive as
// {"path": [...]} and must be closed ("Non-closed Path").

#include "geometryarguments.h"

#include <kelo/base/cam/nestorinput.h>

#include <cereal/cereal.hpp>

#include <cstdint>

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

// The script nesting's configuration: its timeout in whole milliseconds, a
// 32-bit integer.
template <class Archive> void load(Archive& ar, NestorConfig& config)
{
    std::int32_t timeout = 0;
    ar(cereal::make_nvp("timeout", timeout), cereal::make_nvp("numRelevantNestings", config.numRelevantNestings));
    config.timeout = timeout;
}

// A sheet node's configuration: its timeout in seconds, a fraction of one too.
struct SheetNestorConfigForm {
    NestorConfig& config;
};

template <class Archive> void load(Archive& ar, SheetNestorConfigForm& form)
{
    ar(cereal::make_nvp("timeout", form.config.timeout),
        cereal::make_nvp("numRelevantNestings", form.config.numRelevantNestings));
}

template <class Archive> void load(Archive& ar, SheetUpdateInput& input)
{
    SheetNestorConfigForm config { input.nestorConfig };
    ar(cereal::make_nvp("nestorInput", input.nestorInput), cereal::make_nvp("nestorConfig", config));
}

} // namespace kelo::cam
