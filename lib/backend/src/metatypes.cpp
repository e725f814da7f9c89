#include <kelo/backend/metatypes.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/databasepermissions.h>
#include <kelo/base/data/usertables/dbstatemap.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/programversion.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <kelo/scripting/scriptengineresult.h>
#include <kelo/scripting/scriptenginesignaltypes.h>
#include <kelo/storage/accountdata.h>
#include <kelo/storage/clientversionerror.h>
#include <kelo/storage/databaseconfig.h>
#include <kelo/storage/logindatareply.h>
#include <kelo/storage/logindatarequest.h>
#include <kelo/storage/storageclient.h>
#include <nkcore/nklog/message.h>
#include <nkcore/nkstd/vector.h>

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace kelo::backend {

namespace {

// Qt normalises the name first ("T const" becomes "const T", and so on), as it
// does with the names in the meta-objects at delivery time. A type declared as
// a meta type under another name gets the name as an alias of its id.
template <class T> void registerAs(const char* name)
{
    qRegisterMetaType<T>(name);
}

} // namespace

void registerSharedMetaTypes()
{
    // In the order of the full list; a type that does not exist yet is named
    // in a comment at its place and is registered here when it is built.
    registerAs<kelo::cam::WorkStepType>("kelo::cam::WorkStepType");
    // "nkstd::vector<std::shared_ptr<const nkgeo::d3::Brep>>"
    registerAs<std::pair<QString, QString>>("QStringPair");
    // "SharedPointerToAssembly", "nkgeo::d2::Layered", "kelo::GraphData",
    // "kelo::ImportGraphNodeAttributes"
    registerAs<kelo::GraphNodeProcessingState>("kelo::GraphNodeProcessingState");
    // "std::shared_ptr<const nkgeo::d3::Brep>", "kelo::cam::WorkStep",
    // "std::shared_ptr<nkgeo::d3::Assembly>", "nkstd::vector<nkstd::vector<nkgraph::Vertex>>",
    // "kelo::GraphNodeId", "std::shared_ptr<const kelo::DocumentGraph>",
    // "std::shared_ptr<kelo::DocumentGraph>", "std::shared_ptr<kelo::GraphNode const>",
    // "std::shared_ptr<kelo::GraphNode>", "nkstd::vector<std::shared_ptr<kelo::GraphNode const>>",
    // "nkstd::vector<kelo::GraphNodeId>",
    // "std::map<std::shared_ptr<const kelo::GraphNode>,std::shared_ptr<const kelo::GraphNode>>",
    // "kelo::ArticleAttributes", "std::shared_ptr<kelo::ArticleAttributes>",
    // "std::shared_ptr<const kelo::ArticleAttributes>", "kelo::InitialGraphNodeAttributes",
    // "std::shared_ptr<kelo::FileHeader>", "std::shared_ptr<const kelo::FileHeader>"
    const int sharedByteArray
        = qRegisterMetaType<std::shared_ptr<const QByteArray>>("std::shared_ptr<const QByteArray>");
    QMetaType::registerTypedef("SharedPtrToQByteArray", sharedByteArray);
    // "nkstd::vector<std::pair<kelo::GraphNodeId,kelo::GraphNodeId>>",
    // "std::optional<kelo::GraphNodeAttributes>", "std::optional<kelo::cam::WorkStep>"
    registerAs<std::optional<QString>>("std::optional<QString>");
    registerAs<kelo::UserData>("kelo::UserData");
    registerAs<std::optional<kelo::UserData>>("std::optional<kelo::UserData>");
    // "std::optional<kelo::WorkStepSpecificData>", "nkgeo::Box3d"
    registerAs<std::uint32_t>("uint32_t");
    registerAs<std::optional<std::uint32_t>>("std::optional<std::uint32_t>");
    registerAs<std::shared_ptr<QString>>("std::shared_ptr<QString>");
    // "std::tuple<std::shared_ptr<const nkgeo::d3::Assembly>, QImage>",
    // "std::tuple<kelo::GraphNodeId, QGraphicsItemGroup *>"
    registerAs<kelo::LoginDataRequest>("kelo::LoginDataRequest");
    registerAs<kelo::LoginDataReply>("kelo::LoginDataReply");
    registerAs<kelo::DatabaseConfig>("kelo::DatabaseConfig");
    registerAs<kelo::ProgramVersion>("kelo::ProgramVersion");
    registerAs<kelo::ClientVersionError>("kelo::ClientVersionError");
    registerAs<kelo::ScriptResult>("kelo::ScriptResult");
    // "kelo::LogEvent", "kelo::WorkStepSpecificData", "kelo::api::ui::WidgetConfig",
    // "kelo::api::internal::NodeId", "kelo::api::internal::GuiData"
    registerAs<kelo::rowapi::AnyTables>("kelo::rowapi::AnyTables");
    registerAs<std::optional<kelo::rowapi::AnyTables>>("std::optional<kelo::rowapi::AnyTables>");
    registerAs<kelo::DbStateMap>("kelo::DbStateMap");
    registerAs<kelo::DatabasePermissions>("kelo::DatabasePermissions");
    registerAs<nklog::Message>("nklog::Message");
}

void registerMetaTypes()
{
    // "kelo::backend::DocumentGraphHandler::Result",
    // "std::optional<std::pair<QString, kelo::ProcessType>>",
    // "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>>",
    // "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeAttributes>>",
    // "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::WorkStepSpecificData>>",
    // "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::backend::DocumentGraphHandler::ProcessData>>",
    // "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>>",
    // "std::tuple<std::shared_ptr<nkgeo::d3::Assembly>, QString>",
    // "std::shared_ptr<nkgeo::d3::Assembly const>"
    registerAs<kelo::ScriptLocations>("kelo::ScriptLocations");
    // "nkstd::vector<std::pair<kelo::GraphNodeId, nkstd::vector<kelo::cam::Command>>>"
    registerAs<kelo::ProcessType>("kelo::ProcessType");
    // "std::shared_ptr<kelo::cam::TwoDimRepresentation const>"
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
