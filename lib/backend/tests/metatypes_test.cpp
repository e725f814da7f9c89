// The registration of the types that cross threads.
#include "backendtesting.h"

#include <kelo/backend/backendhandler.h>
#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/storage/database.h>
#include <nkgeo/d3/assembly.h>

#include <QMetaMethod>
#include <QMetaType>
#include <QMutex>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelo::backend {
namespace {

int idOf(const char* name)
{
    return QMetaType::type(QMetaObject::normalizedType(name).constData());
}

TEST(MetaTypes, AliasesShareTheIdOfTheirType)
{
    testing::registerTypesOnce();
    EXPECT_NE(idOf("QStringPair"), QMetaType::UnknownType);
    EXPECT_EQ(idOf("QStringPair"), (qMetaTypeId<std::pair<QString, QString>>()));
    EXPECT_NE(idOf("SharedPtrToQByteArray"), QMetaType::UnknownType);
    EXPECT_EQ(idOf("SharedPtrToQByteArray"), idOf("std::shared_ptr<const QByteArray>"));
    EXPECT_EQ(idOf("std::shared_ptr<QByteArray const>"), idOf("std::shared_ptr<const QByteArray>"));
    EXPECT_EQ(idOf("uint32_t"), static_cast<int>(QMetaType::UInt));
    EXPECT_EQ(idOf("kelo::UserData"), static_cast<int>(QMetaType::QVariantMap));
    EXPECT_EQ(idOf("kelo::DatabasePermissions"), qMetaTypeId<kelo::DatabasePermissions>());
}

// Every argument that a queued connection of the handler or the Database may
// carry must be found by the name its meta-object uses.
TEST(MetaTypes, EveryQueuedArgumentOfTheHandlerAndTheDatabaseIsRegistered)
{
    testing::registerTypesOnce();
    // The typed queued connections register what Qt declares (QList<QSslError>).
    testing::IsolatedEnvironment environment;
    Database database(
        false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, new testing::FakeStorageClient);
    std::set<std::string> missing;
    for (const QMetaObject* meta : { &BackendHandler::staticMetaObject, &Database::staticMetaObject,
             &nkqtbase::StorageClient::staticMetaObject }) {
        for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
            const QMetaMethod method = meta->method(m);
            for (int p = 0; p < method.parameterCount(); ++p) {
                const QByteArray type = method.parameterTypes().at(p);
                if (type.endsWith('*') || type == "QNetworkProxy") {
                    continue; // pointers cross untyped; the proxy only crosses directly
                }
                if (QMetaType::type(type.constData()) == QMetaType::UnknownType) {
                    missing.insert(type.toStdString());
                }
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << "unregistered: " << *missing.begin();
}

// The names as signals of the document-graph handler, the graph manipulator,
// the script objects and the storage client spell them; each is found after
// the same normalisation that a queued delivery applies.
TEST(MetaTypes, EveryNameOfBothRoutinesIsFoundAsSignalsSpellIt)
{
    testing::registerTypesOnce();
    const char* const names[] = {
        "kelo::cam::WorkStepType",
        "nkstd::vector<std::shared_ptr<const nkgeo::d3::Brep>>",
        "QStringPair",
        "SharedPointerToAssembly",
        "nkgeo::d2::Layered",
        "kelo::GraphData",
        "kelo::ImportGraphNodeAttributes",
        "kelo::GraphNodeProcessingState",
        "std::shared_ptr<const nkgeo::d3::Brep>",
        "kelo::cam::WorkStep",
        "std::shared_ptr<nkgeo::d3::Assembly>",
        "nkstd::vector<nkstd::vector<nkgraph::Vertex>>",
        "kelo::GraphNodeId",
        "std::shared_ptr<const kelo::DocumentGraph>",
        "std::shared_ptr<kelo::DocumentGraph>",
        "std::shared_ptr<kelo::GraphNode const>",
        "std::shared_ptr<kelo::GraphNode>",
        "nkstd::vector<std::shared_ptr<kelo::GraphNode const>>",
        "nkstd::vector<kelo::GraphNodeId>",
        "std::map<std::shared_ptr<const kelo::GraphNode>,std::shared_ptr<const kelo::GraphNode>>",
        "kelo::ArticleAttributes",
        "std::shared_ptr<kelo::ArticleAttributes>",
        "std::shared_ptr<const kelo::ArticleAttributes>",
        "kelo::InitialGraphNodeAttributes",
        "std::shared_ptr<kelo::FileHeader>",
        "std::shared_ptr<const kelo::FileHeader>",
        "SharedPtrToQByteArray",
        "nkstd::vector<std::pair<kelo::GraphNodeId,kelo::GraphNodeId>>",
        "std::optional<kelo::GraphNodeAttributes>",
        "std::optional<kelo::cam::WorkStep>",
        "std::optional<QString>",
        "kelo::UserData",
        "std::optional<kelo::UserData>",
        "std::optional<kelo::WorkStepSpecificData>",
        "nkgeo::Box3d",
        "uint32_t",
        "std::optional<std::uint32_t>",
        "std::shared_ptr<QString>",
        "std::tuple<std::shared_ptr<const nkgeo::d3::Assembly>, QImage>",
        "std::tuple<kelo::GraphNodeId, QGraphicsItemGroup *>",
        "kelo::LoginDataRequest",
        "kelo::LoginDataReply",
        "kelo::DatabaseConfig",
        "kelo::ProgramVersion",
        "kelo::ClientVersionError",
        "kelo::ScriptResult",
        "kelo::WorkStepSpecificData",
        "kelo::api::ui::WidgetConfig",
        "kelo::api::internal::NodeId",
        "kelo::api::internal::GuiData",
        "kelo::rowapi::AnyTables",
        "std::optional<kelo::rowapi::AnyTables>",
        "kelo::DbStateMap",
        "kelo::DatabasePermissions",
        "nklog::Message",
        "kelo::backend::DocumentGraphHandler::Result",
        "std::optional<std::pair<QString, kelo::ProcessType>>",
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>>",
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeAttributes>>",
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::WorkStepSpecificData>>",
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::backend::DocumentGraphHandler::ProcessData>>",
        "nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>>",
        "std::tuple<std::shared_ptr<nkgeo::d3::Assembly>, QString>",
        "std::shared_ptr<nkgeo::d3::Assembly const>",
        "kelo::ScriptLocations",
        "nkstd::vector<std::pair<kelo::GraphNodeId, nkstd::vector<kelo::cam::Command>>>",
        "kelo::ProcessType",
        "std::shared_ptr<kelo::cam::TwoDimRepresentation const>",
        "nkqtbase::StorageClient::Error",
        "nkqtbase::StorageClient::KvStoreArgs",
        "nkqtbase::StorageClient::KvStoreEntryArgs",
        "nkqtbase::StorageClient::RequestArgs",
        "nkqtbase::StorageClient::KvStoreState",
        "nkstd::vector<nkqtbase::StorageClient::KvStoreBulkEntry>",
        "nkstd::vector<kelo::rowapi::Type>",
    };
    std::vector<std::string> missing;
    for (const char* name : names) {
        if (idOf(name) == QMetaType::UnknownType) {
            missing.emplace_back(name);
        }
    }
    EXPECT_EQ(missing, std::vector<std::string> {});
}

// Names that are spelled differently find one id when they name one
// registration; the two names of the shared constant assembly are two
// registrations of the same value type.
TEST(MetaTypes, OneValueTypeUnderTwoNamesHasOneOrTwoIdsAsItWasRegistered)
{
    testing::registerTypesOnce();
    struct Case {
        const char* name;
        const char* other;
        bool sameId;
    };
    const Case cases[] = {
        { "std::shared_ptr<kelo::DocumentGraph const>", "std::shared_ptr<const kelo::DocumentGraph>", true },
        { "std::shared_ptr<const kelo::GraphNode>", "std::shared_ptr<kelo::GraphNode const>", true },
        { "nkstd::vector<std::shared_ptr<const kelo::GraphNode> >",
            "nkstd::vector<std::shared_ptr<kelo::GraphNode const>>", true },
        { "std::shared_ptr<const kelo::cam::TwoDimRepresentation>",
            "std::shared_ptr<kelo::cam::TwoDimRepresentation const>", true },
        { "std::tuple<kelo::GraphNodeId,QGraphicsItemGroup*>", "std::tuple<kelo::GraphNodeId, QGraphicsItemGroup *>",
            true },
        { "SharedPointerToAssembly", "std::shared_ptr<nkgeo::d3::Assembly const>", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(idOf(c.name), QMetaType::UnknownType);
        ASSERT_NE(idOf(c.other), QMetaType::UnknownType);
        EXPECT_EQ(idOf(c.name) == idOf(c.other), c.sameId);
    }
    // Either id copies the same shared assembly.
    const std::shared_ptr<const nkgeo::d3::Assembly> assembly = nkgeo::d3::Assembly::create();
    const std::shared_ptr<const nkgeo::d3::Assembly> original = assembly;
    for (const char* name : { "SharedPointerToAssembly", "std::shared_ptr<nkgeo::d3::Assembly const>" }) {
        SCOPED_TRACE(name);
        const int id = idOf(name);
        EXPECT_EQ(QMetaType::sizeOf(id), static_cast<int>(sizeof(original)));
        void* copy = QMetaType::create(id, &original);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(static_cast<const std::shared_ptr<const nkgeo::d3::Assembly>*>(copy)->get(), assembly.get());
        QMetaType::destroy(id, copy);
    }
    EXPECT_EQ(assembly.use_count(), 2);
}

// What the registry records with each type: enumerations, plain values that
// need no construction, and values that may be moved in memory as bytes.
TEST(MetaTypes, TheRegistryRecordsTheTraitsDeclaredWithTheTypes)
{
    testing::registerTypesOnce();
    enum class Kind { enumeration, primitive, movable };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {
        { "kelo::cam::WorkStepType", Kind::enumeration },
        { "kelo::GraphNodeProcessingState", Kind::enumeration },
        { "kelo::ProcessType", Kind::enumeration },
        { "nkqtbase::StorageClient::Error", Kind::enumeration },
        { "kelo::DatabaseConfig", Kind::primitive },
        { "kelo::GraphNodeId", Kind::primitive },
        { "kelo::ImportGraphNodeAttributes", Kind::movable },
        { "kelo::InitialGraphNodeAttributes", Kind::movable },
        { "nkgeo::Box3d", Kind::movable },
        { "std::optional<std::uint32_t>", Kind::movable },
        { "kelo::ProgramVersion", Kind::movable },
        { "kelo::ClientVersionError", Kind::movable },
        { "kelo::api::internal::NodeId", Kind::movable },
        { "kelo::DbStateMap", Kind::movable },
        { "kelo::DatabasePermissions", Kind::movable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = idOf(c.name);
        ASSERT_NE(id, QMetaType::UnknownType);
        const QMetaType::TypeFlags flags = QMetaType::typeFlags(id);
        switch (c.kind) {
        case Kind::enumeration:
            EXPECT_TRUE(flags.testFlag(QMetaType::IsEnumeration));
            break;
        case Kind::primitive:
            EXPECT_TRUE(flags.testFlag(QMetaType::MovableType));
            EXPECT_FALSE(flags.testFlag(QMetaType::NeedsConstruction));
            EXPECT_FALSE(flags.testFlag(QMetaType::NeedsDestruction));
            break;
        case Kind::movable:
            EXPECT_TRUE(flags.testFlag(QMetaType::MovableType));
            EXPECT_TRUE(flags.testFlag(QMetaType::NeedsConstruction));
            break;
        }
    }
    // A document graph is shared, never moved as bytes.
    EXPECT_FALSE(
        QMetaType::typeFlags(idOf("std::shared_ptr<const kelo::DocumentGraph>")).testFlag(QMetaType::MovableType));
}

// The dialog request crosses to the front end's thread with its result slot,
// lock and wait condition as untyped pointers; only the configuration needs
// its name in the registry.
TEST(MetaTypes, AQueuedUserInputRequestArrivesWithItsPointers)
{
    testing::registerTypesOnce();
    testing::IsolatedEnvironment environment;
    BackendHandler handler(false, false, {}, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 });
    QObject receiver;
    std::optional<kelo::api::ui::WidgetConfig> received;
    std::optional<kelo::api::ui::WidgetResult>* resultSeen = nullptr;
    QMutex* mutexSeen = nullptr;
    QWaitCondition* conditionSeen = nullptr;
    QObject::connect(
        &handler, &BackendHandler::userInputRequest, &receiver,
        [&](const kelo::api::ui::WidgetConfig& config, std::optional<kelo::api::ui::WidgetResult>* result,
            QMutex* mutex, QWaitCondition* condition) {
            received = config;
            resultSeen = result;
            mutexSeen = mutex;
            conditionSeen = condition;
        },
        Qt::QueuedConnection);
    for (const char* pointer : { "std::optional<kelo::api::ui::WidgetResult>*", "QMutex*", "QWaitCondition*" }) {
        EXPECT_EQ(idOf(pointer), QMetaType::UnknownType) << pointer;
    }
    std::optional<kelo::api::ui::WidgetResult> result;
    QMutex mutex;
    QWaitCondition condition;
    const kelo::api::ui::WidgetConfig config;
    emit handler.userInputRequest(config, &result, &mutex, &condition);
    EXPECT_FALSE(received.has_value()); // queued, not called at once
    ASSERT_TRUE(testing::waitUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received->index(), config.index());
    EXPECT_EQ(resultSeen, &result);
    EXPECT_EQ(mutexSeen, &mutex);
    EXPECT_EQ(conditionSeen, &condition);
}

} // namespace
} // namespace kelo::backend
