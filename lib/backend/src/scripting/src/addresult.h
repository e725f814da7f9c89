/*
 * Describes what became of one added input: an id, a status and the vertices, written out by save
 * for the script. The name table and enumEntries tie each status to its text.
 */
#pragma once
// The outcome of one input of graphManipulator.add.

#include "vertexobject.h"

#include <nkcore/nkenum/nkenum.h>
#include <nkcore/nkstd/vector.h>

#include <QString>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <span>

namespace kelo::backend {

enum class AddResultStatus : std::int32_t {
    success,
    unsupportedFormat,
    versionMismatch,
    inconsistentGraph,
    undefinedError,
    unsupportedVersion,
};

// A new status needs an entry here too, or it has no name.
inline constexpr nkenum::Entry<AddResultStatus> addResultStatusNames[] = {
    { AddResultStatus::success, "success" },
    { AddResultStatus::unsupportedFormat, "unsupportedFormat" },
    { AddResultStatus::versionMismatch, "versionMismatch" },
    { AddResultStatus::inconsistentGraph, "inconsistentGraph" },
    { AddResultStatus::undefinedError, "undefinedError" },
    { AddResultStatus::unsupportedVersion, "unsupportedVersion" },
};

// The argument's value is ignored; its type alone selects this overload.
constexpr std::span<const nkenum::Entry<AddResultStatus>> enumEntries(AddResultStatus)
{
    return addResultStatusNames;
}

struct AddResult {
    QString id;
    // Starts as an error, so a result whose status was not set does not pass for a success.
    AddResultStatus status = AddResultStatus::undefinedError;
    nkstd::vector<VertexObject> vertices;

    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_nvp("id", id), cereal::make_nvp("status", status), cereal::make_nvp("vertices", vertices));
    }
};

} // namespace kelo::backend
