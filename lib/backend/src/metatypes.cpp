#include <kelo/backend/metatypes.h>
#include <kelo/base/api/internal/graphrepresentation.h>
#include <kelo/base/api/internal/guidata.h>
#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/cam/command.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstep.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/databasepermissions.h>
#include <kelo/base/data/usertables/dbstatemap.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/base/programversion.h>
#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <kelo/scripting/scriptengineresult.h>
#include <kelo/scripting/scriptenginesignaltypes.h>
#include <kelo/storage/accountdata.h>
#include <kelo/storage/clientversionerror.h>
#include <kelo/storage/databaseconfig.h>
#include <kelo/storage/logindatareply.h>
#include <kelo/storage/logindatarequest.h>
#include <kelo/storage/storageclient.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nklog/message.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/box.h>
#include <nkgeo/d2/layered.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

// Graphics items belong to a graphical front end; this program only passes
// the pointer along.
QT_FORWARD_DECLARE_CLASS(QGraphicsItemGroup)

// The geometry library knows no Qt, so its shared bodies are declared here,
// in the one unit that hands them to the type registry.
Q_DECLARE_METATYPE(std::shared_ptr<const nkgeo::d3::Brep>)
Q_DECLARE_METATYPE(nkstd::vector<std::shared_ptr<const nkgeo::d3::Brep>>)
Q_DECLARE_METATYPE(std::shared_ptr<const QByteArray>)
Q_DECLARE_TYPEINFO(nkgeo::Box3d, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(std::optional<std::uint32_t>, Q_MOVABLE_TYPE);

namespace kelo::backend {

namespace {

// Qt normalises the name first ("T const" becomes "const T", and so on), as it
// does with the names in the meta-objects at delivery time. A type declared as
// a meta type under another name gets the name as an alias of its id; any
// other type gets a new id per name.
template <class T> void registerAs(const char* name)
{
    qRegisterMetaType<T>(name);
}

using GraphNodeIdPair = std::pair<kelo::GraphNodeId, kelo::GraphNodeId>;
using ConstNodeMap = std::map<std::shared_ptr<const kelo::GraphNode>, std::shared_ptr<const kelo::GraphNode>>;
using AssemblyImage = std::tuple<std::shared_ptr<const nkgeo::d3::Assembly>, QImage>;
using NodeItemGroup = std::tuple<kelo::GraphNodeId, QGraphicsItemGroup*>;
using NamedAssembly = std::tuple<std::shared_ptr<nkgeo::d3::Assembly>, QString>;
using ProcessTypeChoice = std::optional<std::pair<QString, kelo::ProcessType>>;
template <class T> using PerNode = nkstd::vector<std::pair<kelo::GraphNodeId, T>>;

} // namespace

void registerSharedMetaTypes()
{
    registerAs<kelo::cam::WorkStepType>("kelo::cam::WorkStepType");
    registerAs<nkstd::vector<std::shared_ptr<const nkgeo::d3::Brep>>>(
        "nkstd::vector<std::shared_ptr<const nkgeo::d3::Brep>>");
    registerAs<std::pair<QString, QString>>("QStringPair");
    registerAs<std::shared_ptr<const nkgeo::d3::Assembly>>("SharedPointerToAssembly");
    registerAs<nkgeo::d2::Layered>("nkgeo::d2::Layered");
    registerAs<kelo::GraphData>("kelo::GraphData");
    registerAs<kelo::ImportGraphNodeAttributes>("kelo::ImportGraphNodeAttributes");
    registerAs<kelo::GraphNodeProcessingState>("kelo::GraphNodeProcessingState");
    registerAs<std::shared_ptr<const nkgeo::d3::Brep>>("std::shared_ptr<const nkgeo::d3::Brep>");
    registerAs<kelo::cam::WorkStep>("kelo::cam::WorkStep");
    registerAs<std::shared_ptr<nkgeo::d3::Assembly>>("std::shared_ptr<nkgeo::d3::Assembly>");
    registerAs<nkstd::vector<nkstd::vector<nkgraph::Vertex>>>("nkstd::vector<nkstd::vector<nkgraph::Vertex>>");
    registerAs<kelo::GraphNodeId>("kelo::GraphNodeId");
    registerAs<std::shared_ptr<const kelo::DocumentGraph>>("std::shared_ptr<const kelo::DocumentGraph>");
    registerAs<std::shared_ptr<kelo::DocumentGraph>>("std::shared_ptr<kelo::DocumentGraph>");
    registerAs<std::shared_ptr<const kelo::GraphNode>>("std::shared_ptr<kelo::GraphNode const>");
    registerAs<std::shared_ptr<kelo::GraphNode>>("std::shared_ptr<kelo::GraphNode>");
    registerAs<nkstd::vector<std::shared_ptr<const kelo::GraphNode>>>(
        "nkstd::vector<std::shared_ptr<kelo::GraphNode const>>");
    registerAs<nkstd::vector<kelo::GraphNodeId>>("nkstd::vector<kelo::GraphNodeId>");
    registerAs<ConstNodeMap>("std::map<std::shared_ptr<const kelo::GraphNode>,std::shared_ptr<const kelo::GraphNode>>");
    registerAs<kelo::ArticleAttributes>("kelo::ArticleAttributes");
    registerAs<std::shared_ptr<kelo::ArticleAttributes>>("std::shared_ptr<kelo::ArticleAttributes>");
    registerAs<std::shared_ptr<const kelo::ArticleAttributes>>("std::shared_ptr<const kelo::ArticleAttributes>");
    registerAs<kelo::InitialGraphNodeAttributes>("kelo::InitialGraphNodeAttributes");
    registerAs<std::shared_ptr<kelo::FileHeader>>("std::shared_ptr<kelo::FileHeader>");
    registerAs<std::shared_ptr<const kelo::FileHeader>>("std::shared_ptr<const kelo::FileHeader>");
    registerAs<std::shared_ptr<const QByteArray>>("SharedPtrToQByteArray");
    registerAs<nkstd::vector<GraphNodeIdPair>>("nkstd::vector<std::pair<kelo::GraphNodeId,kelo::GraphNodeId>>");
    registerAs<std::optional<kelo::GraphNodeAttributes>>("std::optional<kelo::GraphNodeAttributes>");
    registerAs<std::optional<kelo::cam::WorkStep>>("std::optional<kelo::cam::WorkStep>");
    registerAs<std::optional<QString>>("std::optional<QString>");
    registerAs<kelo::UserData>("kelo::UserData");
    registerAs<std::optional<kelo::UserData>>("std::optional<kelo::UserData>");
    registerAs<std::optional<kelo::WorkStepSpecificData>>("std::optional<kelo::WorkStepSpecificData>");
    registerAs<nkgeo::Box3d>("nkgeo::Box3d");
    registerAs<std::uint32_t>("uint32_t");
    registerAs<std::optional<std::uint32_t>>("std::optional<std::uint32_t>");
    registerAs<std::shared_ptr<QString>>("std::shared_ptr<QString>");
    registerAs<AssemblyImage>("std::tuple<std::shared_ptr<const nkgeo::d3::Assembly>, QImage>");
    registerAs<NodeItemGroup>("std::tuple<kelo::GraphNodeId, QGraphicsItemGroup *>");
    registerAs<kelo::LoginDataRequest>("kelo::LoginDataRequest");
    registerAs<kelo::LoginDataReply>("kelo::LoginDataReply");
    registerAs<kelo::DatabaseConfig>("kelo::DatabaseConfig");
    registerAs<kelo::ProgramVersion>("kelo::ProgramVersion");
    registerAs<kelo::ClientVersionError>("kelo::ClientVersionError");
    registerAs<kelo::ScriptResult>("kelo::ScriptResult");
    // No "kelo::LogEvent": the program has no such enumeration; log lines
    // cross threads as nklog::Message.
    registerAs<kelo::WorkStepSpecificData>("kelo::WorkStepSpecificData");
    registerAs<kelo::api::ui::WidgetConfig>("kelo::api::ui::WidgetConfig");
    registerAs<kelo::api::internal::NodeId>("kelo::api::internal::NodeId");
    registerAs<kelo::api::internal::GuiData>("kelo::api::internal::GuiData");
    registerAs<kelo::rowapi::AnyTables>("kelo::rowapi::AnyTables");
    registerAs<std::optional<kelo::rowapi::AnyTables>>("std::optional<kelo::rowapi::AnyTables>");
    registerAs<kelo::DbStateMap>("kelo::DbStateMap");
    registerAs<kelo::DatabasePermissions>("kelo::DatabasePermissions");
    registerAs<nklog::Message>("nklog::Message");
}

void registerMetaTypes()
{
    using kelo::backend::DocumentGraphHandler;
    registerAs<DocumentGraphHandler::Result>("kelo::backend::DocumentGraphHandler::Result");
    registerAs<ProcessTypeChoice>("std::optional<std::pair<QString, kelo::ProcessType>>");
    registerAs<PerNode<kelo::UserData>>("nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>>");
    registerAs<PerNode<kelo::GraphNodeAttributes>>(
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeAttributes>>");
    registerAs<PerNode<kelo::WorkStepSpecificData>>(
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::WorkStepSpecificData>>");
    registerAs<PerNode<DocumentGraphHandler::ProcessData>>(
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::backend::DocumentGraphHandler::ProcessData>>");
    registerAs<PerNode<kelo::ImportGraphNodeAttributes>>(
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>>");
    registerAs<NamedAssembly>("std::tuple<std::shared_ptr<nkgeo::d3::Assembly>, QString>");
    // The same value type as "SharedPointerToAssembly", under a second id.
    registerAs<std::shared_ptr<const nkgeo::d3::Assembly>>("std::shared_ptr<nkgeo::d3::Assembly const>");
    registerAs<kelo::ScriptLocations>("kelo::ScriptLocations");
    registerAs<PerNode<nkstd::vector<kelo::cam::Command>>>(
        "nkstd::vector<std::pair<kelo::GraphNodeId, nkstd::vector<kelo::cam::Command>>>");
    registerAs<kelo::ProcessType>("kelo::ProcessType");
    registerAs<std::shared_ptr<const kelo::cam::TwoDimRepresentation>>(
        "std::shared_ptr<kelo::cam::TwoDimRepresentation const>");
    registerAs<nkqtbase::StorageClient::Error>("nkqtbase::StorageClient::Error");
    registerAs<nkqtbase::StorageClient::KvStoreArgs>("nkqtbase::StorageClient::KvStoreArgs");
    registerAs<nkqtbase::StorageClient::KvStoreEntryArgs>("nkqtbase::StorageClient::KvStoreEntryArgs");
    registerAs<nkqtbase::StorageClient::RequestArgs>("nkqtbase::StorageClient::RequestArgs");
    registerAs<nkqtbase::StorageClient::KvStoreState>("nkqtbase::StorageClient::KvStoreState");
    registerAs<nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>>(
        "nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>");
    registerAs<nkstd::vector<kelo::rowapi::Type>>("nkstd::vector<kelo::rowapi::Type>");
    // The storage client's answer to the login crosses a queued connection too.
    registerAs<kelo::backend::AccountData>("kelo::backend::AccountData");
}

} // namespace kelo::backend
