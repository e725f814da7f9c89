// Joining steps: creation, splitting into sources, assembling the processed
// sources, and keeping the user's joining sequence across updates.
#include <kelo/base/cam/joiningworkstep.h>
#include <nkgeo/d3/assembly.h>

#include <gtest/gtest.h>

namespace {

using kelo::cam::IndividualSource;
using kelo::cam::SourceWorkStep;
using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;
using kelo::cam::joining::JoiningStep;
using nkgeo::d3::Assembly;

// A part: a named node with one named child, so that it is not empty and its
// kind is told by its name.
std::shared_ptr<Assembly> part(const std::string& kind, double x = 0.)
{
    auto node = Assembly::create();
    node->name = kind;
    auto body = Assembly::create();
    body->name = kind + "-body";
    node->addSubAssembly(body);
    node->coordinateSystem.origin[0] = x;
    return node;
}

// Nested calls build chains of single-child nodes: holding({ holding({ x }) }) puts x two levels
// below the root, which is how the tests place the split level deeper than the input.
std::shared_ptr<Assembly> holding(std::initializer_list<std::shared_ptr<Assembly>> children)
{
    auto node = Assembly::create();
    for (const auto& c : children) {
        node->addSubAssembly(c);
    }
    return node;
}

// Nothing but the type and the input is set, so these two alone decide what the joining functions
// make of the step.
WorkStep stepWithInput(WorkStepType type, std::shared_ptr<const Assembly> input)
{
    WorkStep step;
    step.type = type;
    step.inputAssembly = std::move(input);
    return step;
}

TEST(JoiningWorkStep, Creation)
{
    // Two nodes with a single child each lie above the node that holds a, b and c, so the split
    // level is two steps below the input root.
    const auto three = holding({ holding({ holding({ part("a"), part("b"), part("c") }) }) });
    const auto r = kelo::cam::createJoiningWorkStep(stepWithInput(WorkStepType::undefined, three));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.workStep.type, WorkStepType::joining);
    // Index 0 is the content of a step that has none yet, as the refusals below show, so the
    // alternative of a type sits one above its enum value.
    EXPECT_EQ(r.workStep.content.index(), static_cast<std::size_t>(WorkStepType::joining) + 1);
    EXPECT_EQ(r.workStep.inputAssembly, three) << "the input assembly is kept, not the split level";
    EXPECT_TRUE(r.replyStateIndicators.empty());

    // The sheet cutting row has the input that succeeds above, so its type alone causes the
    // refusal. In the last row the chain runs on through part a to its single child a-body, and no
    // level on the way has two parts to join.
    struct Case {
        const char* what;
        WorkStep source;
    } refused[] = {
        { "sheet cutting", stepWithInput(WorkStepType::sheetCutting, three) },
        { "no input assembly", stepWithInput(WorkStepType::undefined, nullptr) },
        { "chain ends in a leaf", stepWithInput(WorkStepType::userDefinedBase, holding({ holding({ part("a") }) })) },
    };
    // A refusal hands the step back with the type it came with and without content, and it sets no
    // indicator: status 0 is the one sign of it.
    for (const auto& c : refused) {
        const auto refusal = kelo::cam::createJoiningWorkStep(c.source);
        EXPECT_EQ(refusal.status, 0) << c.what;
        EXPECT_EQ(refusal.workStep.type, c.source.type) << c.what;
        EXPECT_EQ(refusal.workStep.content.index(), 0u) << c.what;
        EXPECT_TRUE(refusal.replyStateIndicators.empty()) << c.what;
    }
}

TEST(JoiningWorkStep, SourcesOneForEachKindOfPart)
{
    // a and a2 differ in their x origin and still land in one group, so the place of a part has no
    // say in what counts as the same kind.
    const auto a = part("a", 1), b = part("b", 2), a2 = part("a", 3);
    auto r = kelo::cam::updateJoiningAfterProcessing(stepWithInput(WorkStepType::joining, holding({ a, b, a2 })));
    ASSERT_EQ(r.status, 1);
    ASSERT_EQ(r.sources.size(), 2u);
    ASSERT_EQ(r.sources[0].arcEntries.size(), 2u);
    // Shared pointers compare by address: the entries hold the very nodes of the input, which keep
    // their places, while the source's own input below is another node.
    EXPECT_EQ(r.sources[0].arcEntries[0].assembly, a);
    EXPECT_EQ(r.sources[0].arcEntries[1].assembly, a2);
    const auto& input = r.sources[0].workStep.inputAssembly;
    ASSERT_TRUE(input);
    EXPECT_NE(input, a) << "a copy";
    EXPECT_EQ(input->name, "a");
    // One input stands for both occurrences, so it carries the place of neither: the x = 1 of part
    // a is reset and there is no link to a parent.
    EXPECT_EQ(input->coordinateSystem, nkgeo::CoordinateSystem3d {});
    EXPECT_TRUE(input->parent.expired());
    EXPECT_EQ(r.sources[0].workStep.type, WorkStepType::undefined);
    ASSERT_EQ(r.sources[1].arcEntries.size(), 1u);
    EXPECT_EQ(r.sources[1].arcEntries[0].assembly, b);

    const auto p = part("p"), q = part("q");
    r = kelo::cam::updateJoiningAfterProcessing(stepWithInput(WorkStepType::joining, holding({ p, q })));
    ASSERT_EQ(r.sources.size(), 2u);
    // The first input fits this rule too: its last child a2 is of kind a, so the group of a comes
    // before that of b.
    EXPECT_EQ(r.sources[0].arcEntries[0].assembly, q) << "the last sub-assembly's group comes first";
    EXPECT_EQ(r.sources[1].arcEntries[0].assembly, p);

    const auto x1 = part("x"), x2 = part("x"), x3 = part("x");
    r = kelo::cam::updateJoiningAfterProcessing(stepWithInput(WorkStepType::joining, holding({ x1, x2, x3 })));
    ASSERT_EQ(r.sources.size(), 1u);
    ASSERT_EQ(r.sources[0].arcEntries.size(), 3u);
    // Inside a group the order is that of the input, x1 first and x3 last, although the groups
    // themselves are led by the last child's.
    EXPECT_EQ(r.sources[0].arcEntries[0].assembly, x1);
    EXPECT_EQ(r.sources[0].arcEntries[2].assembly, x3);

    r = kelo::cam::updateJoiningAfterProcessing(stepWithInput(WorkStepType::joining, holding({ part("a") })));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.sources.empty());
}

TEST(JoiningWorkStep, PackageUpdatePlacesCopiesAtTheOccurrences)
{
    // An occurrence under a translated parent under a translated grandparent.
    auto grandparent = Assembly::create();
    grandparent->coordinateSystem.origin[1] = 100;
    auto parent = Assembly::create();
    parent->coordinateSystem.origin[1] = 10;
    // Links to parents are weak, so the chain above deep lasts only while something owns it.
    // Without grandparent its shift of 100 along y would be missing from the place of deep.
    grandparent->addSubAssembly(parent);
    auto deep = part("slot", 1);
    parent->addSubAssembly(deep);
    auto flat = part("slot", 5);

    SourceWorkStep source;
    source.workStep.assembly = part("result", 0.5);
    source.arcEntries = { IndividualSource { deep }, IndividualSource { flat } };
    // This source has an entry but an empty assembly, so it places nothing. Three entries in all
    // thus give two children, and its position at the head of the list does not shift them.
    SourceWorkStep emptySource;
    emptySource.workStep.assembly = Assembly::create();
    emptySource.arcEntries = { IndividualSource { flat } };

    WorkStep joining = stepWithInput(WorkStepType::joining, grandparent);
    const auto r = kelo::cam::updatePackageJoining(joining, { emptySource, source });
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(r.workStep.inputAssembly, grandparent);
    ASSERT_TRUE(r.workStep.assembly);
    const auto& children = r.workStep.assembly->subAssemblies;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->name, "result");
    // The frames add up along the chain: x is 1 from deep plus 0.5 from the result's own origin, y
    // is 10 from parent plus 100 from grandparent. flat has no parent, so the next child gets just
    // 5 + 0.5.
    EXPECT_EQ(children[0]->coordinateSystem.origin, (nkgeo::Vector3d { 1.5, 110, 0 }));
    EXPECT_EQ(children[1]->coordinateSystem.origin, (nkgeo::Vector3d { 5.5, 0, 0 }));
    EXPECT_EQ(children[0]->parent.lock(), r.workStep.assembly);
    // The same assembly was placed twice by now. A place written into it instead of into a copy
    // would carry over from one occurrence to the next.
    EXPECT_EQ(source.workStep.assembly->coordinateSystem.origin[0], 0.5) << "the source is not changed";

    const auto none = kelo::cam::updatePackageJoining(joining, {});
    EXPECT_EQ(none.status, 0);
    const auto& map = none.replyStateIndicators.member<WorkStepType::joining>();
    // Indicators are kept by work step type. The test must stop here if there is no map for
    // joining, because the next line reads through it.
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->has(kelo::cam::joining::ReplyStateIndicator::undefinedError));
    EXPECT_EQ(none.workStep.assembly, nullptr);
}

// A new step per kind, each entry a part of that kind.
JoiningStep step(std::initializer_list<const char*> kinds, const char* comment = "")
{
    JoiningStep s;
    double x = 0;
    for (const char* k : kinds) {
        // x grows before it is used, so the entries lie at 7, 14, 21 and so on. Equal kinds differ
        // in place, and a comparison that looked at places would fail the matching tests.
        s.entries.push_back(part(k, x += 7));
    }
    s.comment = comment;
    // Only a step with a comment gets a camera. The two together mark a step the user has worked
    // on, as against a freshly computed one.
    if (*comment) {
        s.cameraOrientation = nkgeo::d3::CameraOrientation<double>::make({ 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 });
    }
    return s;
}

TEST(JoiningSequence, CreatedFromSources)
{
    SourceWorkStep withTwo;
    withTwo.workStep.assembly = part("r");
    withTwo.arcEntries = { IndividualSource { part("o", 1) }, IndividualSource { part("o", 2) } };
    SourceWorkStep withoutGeometry;
    withoutGeometry.arcEntries = { IndividualSource { part("o", 3) } };
    SourceWorkStep withoutOccurrences;
    withoutOccurrences.workStep.assembly = part("s");

    // withoutGeometry has no result assembly and gives no step in spite of its occurrence.
    // withoutOccurrences does give one, with no entries, so steps[1] belongs to the third source.
    const auto steps = kelo::cam::joining::createJoiningSteps({ withTwo, withoutGeometry, withoutOccurrences });
    ASSERT_EQ(steps.size(), 2u);
    ASSERT_EQ(steps[0].entries.size(), 2u);
    // The result r lies at the origin, so x = 2 comes from the second occurrence alone.
    EXPECT_EQ(steps[0].entries[1]->coordinateSystem.origin[0], 2);
    EXPECT_NE(steps[0].entries[0], withTwo.workStep.assembly);
    EXPECT_FALSE(steps[0].cameraOrientation);
    EXPECT_TRUE(steps[0].comment.isEmpty());
    EXPECT_TRUE(steps[1].entries.empty());
}

TEST(JoiningSequence, Matching)
{
    using kelo::cam::joining::stepsMatch;
    EXPECT_TRUE(stepsMatch(step({}), step({})));
    EXPECT_TRUE(stepsMatch(step({ "a", "b", "b" }), step({ "b", "a", "b" }))) << "any order";
    // Both sides have three entries and the same set of names, yet b is there twice on the left
    // and once on the right: the number of each kind counts, not just its presence.
    EXPECT_FALSE(stepsMatch(step({ "a", "b", "b" }), step({ "a", "a", "b" })));
    EXPECT_FALSE(stepsMatch(step({ "a", "b" }), step({ "a", "b", "b" })));
    EXPECT_FALSE(stepsMatch(step({ "a", "c" }), step({ "a", "b" })));
}

TEST(JoiningSequence, MergeKeepsTheUsersWork)
{
    using kelo::cam::joining::mergeJoiningSteps;
    // Each step becomes its comment, a colon and the name of its first entry, so one list checks
    // order, comment and geometry together: "S1:a" is a step with the user's comment, ":a" a fresh
    // one. A first entry must not be null here.
    const auto comments = [](const std::vector<JoiningStep>& steps) {
        std::vector<std::string> out;
        for (const auto& s : steps) {
            out.push_back(s.comment.toStdString() + ":" + (s.entries.empty() ? "" : s.entries[0]->name));
        }
        return out;
    };
    using V = std::vector<std::string>;

    const auto fresh = std::vector<JoiningStep> { step({ "a" }), step({ "b" }) };
    EXPECT_EQ(comments(mergeJoiningSteps({}, fresh)), (V { ":a", ":b" }));
    // The computed steps decide what exists: a previous step goes, comment and all, when there is
    // no computed step to carry it.
    EXPECT_TRUE(mergeJoiningSteps({ step({ "a" }, "S1") }, {}).empty());

    // The user's order survives new steps in another source order.
    auto merged = mergeJoiningSteps({ step({ "a" }, "S1"), step({ "b" }, "S2") }, { step({ "b" }), step({ "a" }) });
    EXPECT_EQ(comments(merged), (V { "S1:a", "S2:b" }));
    // The computed steps have no camera, so this one can only have come from S1 together with its
    // comment.
    EXPECT_TRUE(merged[0].cameraOrientation);

    // The step of a new source comes first.
    merged = mergeJoiningSteps(
        { step({ "b" }, "S2"), step({ "a" }, "S1") }, { step({ "a" }), step({ "b" }), step({ "c" }) });
    EXPECT_EQ(comments(merged), (V { ":c", "S2:b", "S1:a" }));

    // All matching each other: each previous step takes the last free one.
    const auto n1 = step({ "x" }), n2 = step({ "x" });
    merged = mergeJoiningSteps({ step({ "x" }, "P1"), step({ "x" }, "P2") }, { n1, n2 });
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].comment, "P1");
    // The entries compare by address, which tells n1 from n2 although both are of kind x. P1 is
    // served first and takes n2, which leaves n1 for P2.
    EXPECT_EQ(merged[0].entries, n2.entries);
    EXPECT_EQ(merged[1].comment, "P2");
    EXPECT_EQ(merged[1].entries, n1.entries);

    // A changed geometry keeps its comment and place when the counts agree...
    merged = mergeJoiningSteps({ step({ "a" }, "S1"), step({ "b" }, "S2") }, { step({ "a" }), step({ "b2" }) });
    // Once a is matched, one step is left on each side, S2 and b2, so b2 can only be the successor
    // of S2.
    EXPECT_EQ(comments(merged), (V { "S1:a", "S2:b2" }));
    // ... and is dropped with them when a new step comes too.
    merged = mergeJoiningSteps(
        { step({ "a" }, "S1"), step({ "b" }, "S2") }, { step({ "a" }), step({ "b2" }), step({ "c" }) });
    // Here b2 and c are both left against S2 alone, and nothing tells which of them follows it.
    // Both count as new and go to the front in their computed order.
    EXPECT_EQ(comments(merged), (V { ":b2", ":c", "S1:a" }));
}

// An entry may have no geometry: an arc entry whose place in the consumer's
// input assembly was lost when an intermediate step was dissolved, or a
// joining step read from a project file. Such an entry adds nothing and
// matches nothing; the other entries are used as ever.
TEST(JoiningSequence, EntriesWithoutGeometryAddNothingAndMatchNothing)
{
    SourceWorkStep source;
    source.workStep.assembly = part("r");
    // The null entry stands before the good one, so code that stopped at it would lose the place
    // at x = 4. The results below have one element each: the null leaves no gap either.
    source.arcEntries = { IndividualSource { nullptr }, IndividualSource { part("o", 4) } };

    const auto packaged = kelo::cam::updatePackageJoining(stepWithInput(WorkStepType::joining, part("in")), { source });
    ASSERT_EQ(packaged.status, 1);
    ASSERT_EQ(packaged.workStep.assembly->subAssemblies.size(), 1u);
    EXPECT_EQ(packaged.workStep.assembly->subAssemblies[0]->coordinateSystem.origin[0], 4);

    const auto steps = kelo::cam::joining::createJoiningSteps({ source });
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].entries.size(), 1u);
    EXPECT_EQ(steps[0].entries[0]->coordinateSystem.origin[0], 4);

    JoiningStep stored = step({ "a" }, "S1");
    // The list is now a and null, as long as the a and b it is compared with, so the length cannot
    // rule out the match and the null itself has to be compared.
    stored.entries.push_back(nullptr);
    struct Case {
        const char* what;
        JoiningStep previous;
        JoiningStep computed;
    } cases[] = {
        { "stored entry without geometry", stored, step({ "a", "b" }) },
        { "computed entry without geometry", step({ "a", "b" }),
            [] {
                JoiningStep s = step({ "a" });
                s.entries.push_back(nullptr);
                return s;
            }() },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(kelo::cam::joining::stepsMatch(c.previous, c.computed)) << c.what;
    }
    // The stored step keeps its comment as the one step whose geometry changed.
    const auto merged = kelo::cam::joining::mergeJoiningSteps({ stored }, { step({ "a", "b" }) });
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].comment, "S1");
    EXPECT_EQ(merged[0].entries.size(), 2u);
}

} // namespace
