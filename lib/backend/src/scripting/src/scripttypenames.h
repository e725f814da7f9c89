/*
 * Maps native types to the names that signatures show to scripts, entirely at compile time. A
 * KELO_SCRIPT_TYPE_NAME line expands to a full specialisation of ScriptTypeText, which
 * scriptTypeText picks by the exact type; the list, variant and optional templates of
 * scripttypetext.h build their texts around that name. The lines stand outside kelo::backend at
 * global scope, which the macro's qualified name allows. A type can be named only once, since a
 * second line for it, even through an alias, is a redefinition, and code that asks for a text must
 * see the line first.
 */
#pragma once
// The script names of the native records that script methods take: the
// names the script API's declarations give them.

#include "assemblyarguments.h"
#include "bendarguments.h"
#include "connectionproperties.h"
#include "dieselector.h"
#include "editarguments.h"
#include "geometryarguments.h"
#include "graphinput.h"
#include "graphnodeidobject.h"
#include "graphnoderesults.h"
#include "graphnoderootidobject.h"
#include "nest3arguments.h"
#include "scripthandles.h"
#include "scriptobject.h"
#include "scripttypetext.h"
#include "vertexarguments.h"
#include "vertexobject.h"

#include <kelo/base/api/internal/guidata.h>
#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/cam/nest3/nest3.h>
#include <kelo/base/cam/nestorinput.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/base/filetype.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/scenerecords.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>
#include <nkqtbase/future.h>

#include <QByteArray>

#include <nkcommonqt/renderers/documentitems.h>

#include <memory>
#include <optional>

namespace kelo::backend {

// A list read as a record of its own is a plain list to scripts.
template <class T> struct ScriptTypeText<NestedList<T>> {
    // NestedList is a type of its own, so the std::vector template does not match it and the same
    // text is built here. With T = nkgeo::Point2d it gives "(Point2)[]", and a std::vector of such
    // lists gives "((Point2)[])[]". T's name is looked up when text() is instantiated, so it may
    // be declared further down.
    static std::string text() { return '(' + scriptTypeText<T>() + ")[]"; }
};

} // namespace kelo::backend

// Native objects that scripts hold by reference.
KELO_SCRIPT_TYPE_NAME(kelo::backend::AssemblyHandle, "Assembly");
// In an ApiVariant the names follow the order of the template arguments: AssemblyHandle before
// BrepHandle reads "Assembly|Brep".
KELO_SCRIPT_TYPE_NAME(kelo::backend::BrepHandle, "Brep");
// A face of a body, by its number as the geometry entities carry it.
KELO_SCRIPT_TYPE_NAME(nkgeo::d3::FaceDescriptor, "number");
KELO_SCRIPT_TYPE_NAME(kelo::backend::SceneHandle, "Scene");
KELO_SCRIPT_TYPE_NAME(kelo::backend::TwoDimRepHandle, "TwoDimRepresentation");
KELO_SCRIPT_TYPE_NAME(kelo::backend::VertexObject, "Vertex");
KELO_SCRIPT_TYPE_NAME(kelo::api::GraphNodeIdObject, "GraphNodeId");
KELO_SCRIPT_TYPE_NAME(kelo::api::GraphNodeRootIdObject, "GraphNodeRootId");

// Results of asynchronous functions, by what they deliver.
KELO_SCRIPT_TYPE_NAME(std::shared_ptr<const nkqtbase::Future<QByteArray>>, "ArrayBufferFuture");
// The whole shared_ptr type is matched, const included, so the vector inside adds no "[]" and
// MeasurementScene needs no name of its own for this entry. A pointer to a non-const Future would
// be a different type, which this line does not cover.
KELO_SCRIPT_TYPE_NAME(
    std::shared_ptr<const nkqtbase::Future<nkstd::vector<kelo::backend::MeasurementScene>>>, "MeasurementScenesFuture");
KELO_SCRIPT_TYPE_NAME(std::shared_ptr<const nkqtbase::Future<bool>>, "BooleanFuture");
KELO_SCRIPT_TYPE_NAME(std::shared_ptr<const nkqtbase::Future<nkgeo::d2::Polygon>>, "PolygonFuture");
KELO_SCRIPT_TYPE_NAME(
    std::shared_ptr<const nkqtbase::Future<nkstd::vector<kelo::cam::nest3::ResultBox>>>, "Nest3ResultFuture");
// The optional sits inside the future, where the std::optional template never sees it. That
// template would drop it from the text; here the name itself has to say that the result may be
// absent.
KELO_SCRIPT_TYPE_NAME(
    std::shared_ptr<const nkqtbase::Future<std::optional<std::shared_ptr<const kelo::cam::TwoDimRepresentation>>>>,
    "TwoDimRepOptionalFuture");

// Geometry.
KELO_SCRIPT_TYPE_NAME(nkgeo::d2::Polygon, "Polygon");
KELO_SCRIPT_TYPE_NAME(nkgeo::d2::InnerOuterPolygon, "InnerOuterPolygon");
KELO_SCRIPT_TYPE_NAME(nkgeo::d2::Layered, "Layered");
// As the element of an ApiReadonlyVector this name yields "readonly Readonly<Segment>[]".
KELO_SCRIPT_TYPE_NAME(kelo::backend::SegmentContent, "Segment");
KELO_SCRIPT_TYPE_NAME(nkgeo::Point2d, "Point2");
KELO_SCRIPT_TYPE_NAME(nkgeo::Vector3d, "Vector3");
KELO_SCRIPT_TYPE_NAME(nkgeo::CoordinateSystem2d, "CoordinateSystem2");
KELO_SCRIPT_TYPE_NAME(nkgeo::CoordinateSystem3d, "CoordinateSystem3");
KELO_SCRIPT_TYPE_NAME(nkgeo::d3::Camera3, "Camera3");
KELO_SCRIPT_TYPE_NAME(kelo::backend::ScriptAssemblyPath, "AssemblyPath");
KELO_SCRIPT_TYPE_NAME(kelo::backend::GeometryEntity, "GeometryEntity");

// Scenes.
KELO_SCRIPT_TYPE_NAME(nkgeo::d2::scene::SceneData, "SceneSceneData");
KELO_SCRIPT_TYPE_NAME(nkgeo::d2::scene::ObjectData, "SceneObjectData");
KELO_SCRIPT_TYPE_NAME(kelo::backend::SceneStyle, "SceneStyle");
KELO_SCRIPT_TYPE_NAME(kelo::backend::SceneLabel, "SceneLabel");
KELO_SCRIPT_TYPE_NAME(kelo::backend::BendLineData, "BendLineData");
KELO_SCRIPT_TYPE_NAME(kelo::backend::RenderSceneSettings, "RenderSceneSettings");
KELO_SCRIPT_TYPE_NAME(kelo::FileType, "FileType");

// The document graph and its edits.
KELO_SCRIPT_TYPE_NAME(kelo::ProcessType, "ProcessType");
KELO_SCRIPT_TYPE_NAME(kelo::cam::WorkStepType, "WorkStepType");
KELO_SCRIPT_TYPE_NAME(kelo::backend::GraphInput, "Input");
KELO_SCRIPT_TYPE_NAME(kelo::backend::VertexWithMultiplicity, "VertexWithMultiplicity");
KELO_SCRIPT_TYPE_NAME(kelo::backend::VertexWithUserData, "VertexWithUserData");
KELO_SCRIPT_TYPE_NAME(kelo::backend::VertexWithProcessTypeData, "VertexWithProcessTypeData");
KELO_SCRIPT_TYPE_NAME(kelo::backend::ScriptJoining, "Joining");
KELO_SCRIPT_TYPE_NAME(kelo::backend::ScriptSheetFilter, "SheetFilter");
KELO_SCRIPT_TYPE_NAME(kelo::backend::ScriptArticleAttributes, "ArticleAttributes");
KELO_SCRIPT_TYPE_NAME(kelo::backend::ScriptCommand, "CamCommand");
KELO_SCRIPT_TYPE_NAME(kelo::DieChoiceMapEntry, "DieChoiceMapEntry");
// Only the void form gets a name. ScriptObject of another type would need its own line, or a
// signature that uses it does not build.
KELO_SCRIPT_TYPE_NAME(kelo::ScriptObject<void>, "StringIndexedInterface");

// Bending.
KELO_SCRIPT_TYPE_NAME(kelo::backend::DieSelector::Option, "BendDeduction");
KELO_SCRIPT_TYPE_NAME(kelo::backend::DieSelector::UpperDieGroup, "UpperDieGroup");
KELO_SCRIPT_TYPE_NAME(kelo::backend::DieSelector::LowerDieGroup, "LowerDieGroup");
KELO_SCRIPT_TYPE_NAME(kelo::backend::DieSelector::DieGroupPriority, "DieGroupPriority");
KELO_SCRIPT_TYPE_NAME(kelo::backend::DieSelector::Query, "DieSelectorQuery");
KELO_SCRIPT_TYPE_NAME(kelo::backend::BendDieAffectDistanceEntry, "BendDieAffectDistanceEntry");

// Nesting.
KELO_SCRIPT_TYPE_NAME(kelo::cam::NestorInput, "CamNestorInput");
KELO_SCRIPT_TYPE_NAME(kelo::cam::NestorConfig, "CamNestorConfig");
KELO_SCRIPT_TYPE_NAME(kelo::backend::Nest3InputBin, "Nest3InputBin");
KELO_SCRIPT_TYPE_NAME(kelo::backend::Nest3Part, "Nest3Part");

// Documents, tables, the user interface and the database.
KELO_SCRIPT_TYPE_NAME(nkcommonqt::renderers::DocumentItem, "DocumentItem");
KELO_SCRIPT_TYPE_NAME(nkcommonqt::renderers::DocumentFormat, "DocumentFormat");
KELO_SCRIPT_TYPE_NAME(kelo::rowapi::Type, "TableType");
KELO_SCRIPT_TYPE_NAME(kelo::rowapi::AnyTable, "AnyTable");
KELO_SCRIPT_TYPE_NAME(kelo::api::ui::WidgetConfig, "WidgetConfig");
// This name is independent of the native spelling under which registerScriptObjectMetaTypes
// registers the same type with Qt: changing one leaves the other as it is.
KELO_SCRIPT_TYPE_NAME(kelo::api::internal::GuiData, "PrivateGuiData");
KELO_SCRIPT_TYPE_NAME(kelo::backend::ConnectionProperties, "ConnectionProperties");
