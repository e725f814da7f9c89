// The registration of the types that cross threads.
#include "backendtesting.h"

#include <kelo/backend/backendhandler.h>
#include <kelo/storage/database.h>

#include <QMetaMethod>
#include <QMetaType>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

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
// carry must be found by the name its meta-object uses. Types of other
// subsystems that do not exist yet are the known exceptions.
TEST(MetaTypes, EveryQueuedArgumentOfTheHandlerAndTheDatabaseIsRegistered)
{
    testing::registerTypesOnce();
    // The typed queued connections register what Qt declares (QList<QSslError>).
    testing::IsolatedEnvironment environment;
    Database database(
        false, QStringLiteral("kelocli"), kelo::ProgramVersion { 1, 16, 3 }, new testing::FakeStorageClient);
    const std::set<std::string> notYetBuilt = { "kelo::api::ui::WidgetConfig", "kelo::api::internal::GuiData",
        "std::shared_ptr<const kelo::DocumentGraph>" };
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
    // Another test of the same process may already have registered one of the
    // later types, so only the known exceptions may be missing.
    std::set<std::string> unexpected;
    std::set_difference(missing.begin(), missing.end(), notYetBuilt.begin(), notYetBuilt.end(),
        std::inserter(unexpected, unexpected.end()));
    EXPECT_TRUE(unexpected.empty()) << "unregistered: " << *unexpected.begin();
}

} // namespace
} // namespace kelo::backend
