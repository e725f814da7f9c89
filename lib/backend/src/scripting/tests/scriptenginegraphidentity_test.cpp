// The identity text of document graph states.
#include "scriptenginetesting.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/scriptenginegraphidentity.h>

#include <gtest/gtest.h>

#include <memory>

using kelo::backend::documentGraphIdentity;

namespace {

std::shared_ptr<const kelo::DocumentGraph> makeGraph()
{
    return std::make_shared<const kelo::DocumentGraph>();
}

TEST(DocumentGraphIdentity, NoGraphIsZeroAndEveryGraphObjectHasItsOwnText)
{
    EXPECT_EQ(documentGraphIdentity(nullptr), "0x0");
    const auto first = makeGraph();
    const auto second = makeGraph();
    const QString firstId = documentGraphIdentity(first);
    EXPECT_TRUE(firstId.startsWith("0x"));
    EXPECT_NE(firstId, "0x0");
    EXPECT_NE(documentGraphIdentity(second), firstId);
    EXPECT_EQ(documentGraphIdentity(std::shared_ptr<const kelo::DocumentGraph>(first)), firstId);
    // A copy is another graph state: handles of the original must not name it.
    EXPECT_NE(documentGraphIdentity(std::make_shared<const kelo::DocumentGraph>(*first)), firstId);
}

TEST(DocumentGraphIdentity, AGraphAtTheAddressOfAReleasedOneIsNotMistakenForIt)
{
    auto old = makeGraph();
    const void* oldAddress = old.get();
    const QString oldId = documentGraphIdentity(old);
    old.reset();
    // Allocations of one size come back at a freed address as a rule; the
    // identity must differ whether or not this one does.
    bool reused = false;
    for (int i = 0; i < 8 && !reused; ++i) {
        const auto graph = makeGraph();
        reused = graph.get() == oldAddress;
        EXPECT_NE(documentGraphIdentity(graph), oldId);
    }
}

TEST(DocumentGraphIdentity, ResultsCarryTheIdentityOfTheEnginesCurrentGraph)
{
    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
    EXPECT_EQ(kelo::testing::runText(engine, "1", "1").documentGraphId, "0x0");
    const auto graph = makeGraph();
    emit engine.documentGraphChanged(graph);
    EXPECT_EQ(kelo::testing::runText(engine, "2", "1").documentGraphId, documentGraphIdentity(graph));
    EXPECT_EQ(kelo::testing::runTestModule(engine, "nope").documentGraphId, documentGraphIdentity(graph));
    emit engine.documentGraphChanged(nullptr);
    EXPECT_EQ(kelo::testing::runText(engine, "3", "1").documentGraphId, "0x0");
}

} // namespace
