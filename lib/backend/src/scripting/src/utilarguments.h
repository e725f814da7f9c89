#pragma once
// The alternative-typed arguments of util.toNumber, util.toKey and
// util.getFutureResult.

#include "apivariant.h"
#include "graphnodeidobject.h"
#include "graphnoderootidobject.h"
#include "vertexobject.h"

#include <kelo/scripting/apireferencer.h>

#include <QByteArray>

#include <memory>
#include <optional>

namespace kelo::backend {

// A graph node, named in any of the three ways scripts hold one.
using NodeReference = ApiVariant<VertexObject, api::GraphNodeIdObject, api::GraphNodeRootIdObject>;

// Anything util.toKey makes a key of: a node, or a native object by reference.
using KeyableObject = ApiVariant<VertexObject, api::GraphNodeIdObject, api::GraphNodeRootIdObject,
    std::shared_ptr<const nkgeo::d3::Assembly>, std::shared_ptr<const nkgeo::d3::Brep>,
    std::shared_ptr<const kelo::cam::TwoDimRepresentation>>;

// The handle of an asynchronous result, of any of the six result kinds.
using FutureHandle = ApiVariant<std::shared_ptr<const nkqtbase::Future<QByteArray>>,
    std::shared_ptr<const nkqtbase::Future<nkstd::vector<MeasurementScene>>>,
    std::shared_ptr<const nkqtbase::Future<bool>>, std::shared_ptr<const nkqtbase::Future<nkgeo::d2::Polygon>>,
    std::shared_ptr<const nkqtbase::Future<nkstd::vector<kelo::cam::nest3::ResultBox>>>,
    std::shared_ptr<const nkqtbase::Future<std::optional<std::shared_ptr<const kelo::cam::TwoDimRepresentation>>>>>;

} // namespace kelo::backend
