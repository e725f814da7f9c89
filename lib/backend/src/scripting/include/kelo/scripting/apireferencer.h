#pragma once
// The referencer of the script API: the ten kinds of native object that
// scripts hold by reference.

#include <nkcore/nkstd/vector.h>
#include <nkqtbase/sharedptrreferencer.h>

#include <QByteArray>

#include <memory>
#include <optional>

namespace nkgeo::d2 {
class Polygon;
class Scene;
} // namespace nkgeo::d2

namespace nkgeo::d3 {
class Assembly;
class Brep;
} // namespace nkgeo::d3

namespace nkqtbase {
template <class T> class Future;
} // namespace nkqtbase

namespace kelo::cam {
class TwoDimRepresentation;
} // namespace kelo::cam

namespace kelo::cam::nest3 {
class ResultBox;
} // namespace kelo::cam::nest3

namespace kelo::backend {

class MeasurementScene;

using ApiReferencer = nkqtbase::SharedPtrReferencer<nkgeo::d3::Assembly, nkgeo::d3::Brep,
    kelo::cam::TwoDimRepresentation, nkgeo::d2::Scene, nkqtbase::Future<QByteArray>,
    nkqtbase::Future<nkstd::vector<MeasurementScene>>, nkqtbase::Future<bool>, nkqtbase::Future<nkgeo::d2::Polygon>,
    nkqtbase::Future<nkstd::vector<kelo::cam::nest3::ResultBox>>,
    nkqtbase::Future<std::optional<std::shared_ptr<const kelo::cam::TwoDimRepresentation>>>>;

} // namespace kelo::backend
