// The undo history against a small reference model, plus the cases whose
// signal order callers rely on.

#include "documentgraph_helpers.h"

#include <kelo/base/documentgraph/undohistory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using kelo::DocumentGraph;
using kelo::backend::UndoHistory;
using Graph = std::shared_ptr<const DocumentGraph>;

// A finished graph is an empty one, an unfinished one has a single node; finished() below reads it
// back from there. Each call makes a new object, so two graphs with equal content still count as
// different snapshots.
Graph makeGraph(bool finished)
{
    auto graph = std::make_shared<DocumentGraph>();
    if (!finished) {
        kelo::testing::addNode(*graph, {});
    }
    return graph;
}

bool finished(const Graph& g)
{
    return g->numVertices() == 0;
}

// Records the signals as text, graphs by their position in `graphs`.
struct Recorder {
    std::vector<std::string> events;
    // Not owned, and to be set before the first graph signal. The search in it compares pointers,
    // so it finds the very object; a graph that is not in the store shows up as the index one past
    // the end.
    const std::vector<Graph>* graphs = nullptr;

    // The lambdas keep `this`, so the recorder must stay at its address for as long as the history
    // can emit.
    void attach(UndoHistory& history)
    {
        QObject::connect(&history, &UndoHistory::undoPossible,
            [this](bool p) { events.push_back(std::string("undo ") + (p ? "1" : "0")); });
        QObject::connect(&history, &UndoHistory::redoPossible,
            [this](bool p) { events.push_back(std::string("redo ") + (p ? "1" : "0")); });
        QObject::connect(&history, &UndoHistory::documentGraphChanged, [this](const Graph& g) {
            const auto it = std::find(graphs->begin(), graphs->end(), g);
            events.push_back("graph " + std::to_string(it - graphs->begin()));
        });
    }
};

// What the history must do, kept as plain indexes: items[first..] are the
// snapshots still alive (first == -1: none is owned as the oldest yet).
struct Model {
    std::vector<Graph> items;
    // Index of the current snapshot; -1 means an empty history.
    long cur = -1;
    long first = -1;
    // Number of snapshots to keep, the current one included; 0 means no limit. The start value 1
    // matches that of a new UndoHistory and leaves no room for an undo step.
    std::uint64_t maxSize = 1;
    std::vector<std::string> events;
    const std::vector<Graph>* graphs = nullptr;

    // Undo needs an older snapshot that is still alive, so `first` has to lie strictly before
    // `cur`.
    bool undoable() const { return cur >= 0 && first >= 0 && first < cur; }
    void emitGraph()
    {
        const auto it = std::find(graphs->begin(), graphs->end(), items[static_cast<std::size_t>(cur)]);
        events.push_back("graph " + std::to_string(it - graphs->begin()));
    }

    // Whether a graph opens a new step depends on the current snapshot, not on the new graph: a
    // finished one is kept and the new graph goes behind it, an unfinished one is overwritten.
    // Adding finished A, unfinished B and C, then finished D leaves just A and D.
    void add(const Graph& g)
    {
        if (cur < 0) {
            items = { g };
            cur = 0;
            first = -1;
        } else if (items[static_cast<std::size_t>(cur)] == g) {
            // The same object again is no change: no signal, no trimming, and the redo tail
            // survives.
            return;
        } else if (finished(items[static_cast<std::size_t>(cur)])) {
            // Both flags are read before the resize below, which removes the redo tail they
            // describe.
            const bool undoBefore = undoable();
            const bool hadRedo = cur + 1 < static_cast<long>(items.size());
            items.resize(static_cast<std::size_t>(cur + 1));
            items.push_back(g);
            ++cur;
            // With a limit of 1 the trim at the end makes the new snapshot the oldest at once, so
            // undo must not be announced.
            if (maxSize != 1 && !undoBefore) {
                events.push_back("undo 1");
            }
            if (hadRedo) {
                events.push_back("redo 0");
            }
        } else {
            // The slot is reused without a signal, since neither the number of steps back nor the
            // missing tail has changed.
            items[static_cast<std::size_t>(cur)] = g;
        }
        // An unfinished first graph is not yet taken as the oldest; that waits until its slot
        // holds a finished one, unless a trim does it earlier.
        if (first < 0 && finished(items[static_cast<std::size_t>(cur)])) {
            first = cur;
        }
        if (maxSize != 0) {
            // A limit of n leaves the current snapshot and n - 1 before it.
            trim(maxSize - 1);
        }
    }
    void trim(std::uint64_t back)
    {
        if (first < 0) {
            first = cur;
        } else {
            // The oldest only moves forward. With cur = 4 and back = 2 it becomes at least 2.
            // Capping `back` keeps the cast within a 32-bit long, also for the UINT64_MAX that
            // stands for no limit.
            first = std::max<long>(first, cur - static_cast<long>(std::min<std::uint64_t>(back, 1u << 30)));
        }
    }
    void undo()
    {
        if (!undoable()) {
            return;
        }
        // Redo becomes possible just when leaving the newest snapshot, so this is read before the
        // index moves.
        const bool wasNewest = cur + 1 == static_cast<long>(items.size());
        --cur;
        if (wasNewest) {
            events.push_back("redo 1");
        }
        if (!undoable()) {
            events.push_back("undo 0");
        }
        // The graph comes last: whoever receives it has already heard the new undo and redo
        // states.
        emitGraph();
    }
    void redo()
    {
        if (cur < 0) {
            return;
        }
        // Snapshots after the current one live only through the oldest.
        const bool tailAlive = first >= 0 && first <= cur;
        const bool undoBefore = undoable();
        if (!tailAlive || cur + 1 >= static_cast<long>(items.size())) {
            return;
        }
        ++cur;
        if (!undoBefore) {
            events.push_back("undo 1");
        }
        if (cur + 1 == static_cast<long>(items.size())) {
            events.push_back("redo 0");
        }
        emitGraph();
    }
    // Both signals go out even if the history was empty already. The limit is kept.
    void clear()
    {
        items.clear();
        cur = -1;
        first = -1;
        events.push_back("undo 0");
        events.push_back("redo 0");
    }
    // Back to an earlier model, as UndoHistory::restore goes back to a state.
    void restore(const Model& saved)
    {
        items = saved.items;
        cur = saved.cur;
        first = saved.first;
        maxSize = saved.maxSize;
        const bool redoable = first >= 0 && first <= cur && cur + 1 < static_cast<long>(items.size());
        // Going back to a state reports both flags, changed or not, but sends no graph.
        events.push_back(std::string("undo ") + (undoable() ? "1" : "0"));
        events.push_back(std::string("redo ") + (redoable ? "1" : "0"));
    }
    void setMaxSize(std::uint64_t n)
    {
        maxSize = n;
        if (cur < 0) {
            return;
        }
        // Lowering the limit trims at once; 0 is turned into the largest distance so that nothing
        // is cut off.
        trim(n == 0 ? UINT64_MAX : n - 1);
        // Any change of the limit drops the redo tail, even one to the same value, and both
        // signals follow without a look at the earlier state.
        items.resize(static_cast<std::size_t>(cur + 1));
        events.push_back("redo 0");
        events.push_back(std::string("undo ") + (first != cur ? "1" : "0"));
    }
};

// One random operation on the history and on the model alike.
void randomStep(std::mt19937& random, UndoHistory& history, Model& model, std::vector<Graph>& graphs,
    std::vector<std::string>& script)
{
    // The weights are 45 add, 20 undo, 20 redo, 5 clear and 10 size. The generator is seeded by
    // the caller, so a failing seed can be replayed.
    const auto op = random() % 100;
    if (op < 45) {
        Graph g;
        if (op < 5 && model.cur >= 0) {
            // The very graph object of the current snapshot.
            g = model.items[static_cast<std::size_t>(model.cur)];
        } else {
            g = makeGraph(random() % 3 != 0);
            // The graph must be in the store before the history sees it, because both sides name
            // graphs by their position there.
            graphs.push_back(g);
        }
        script.push_back(std::string("add ") + (finished(g) ? "finished" : "unfinished"));
        history.onDocumentGraphChanged(g);
        model.add(g);
    } else if (op < 65) {
        script.push_back("undo");
        history.onUndo();
        model.undo();
    } else if (op < 85) {
        script.push_back("redo");
        history.onRedo();
        model.redo();
    } else if (op < 90) {
        script.push_back("clear");
        history.onClear();
        model.clear();
    } else {
        const std::uint64_t n = random() % 5;
        script.push_back("size " + std::to_string(n));
        history.onSetMaxSize(n);
        model.setMaxSize(n);
    }
}

// A history with the recorder of its signals and the reference model, over
// one store of graphs, for a random sequence of operations.
struct RandomRun {
    std::vector<Graph> graphs;
    UndoHistory history;
    Recorder recorder;
    Model model;
    std::vector<std::string> script;

    RandomRun()
    {
        graphs.reserve(4000);
        recorder.graphs = &graphs;
        recorder.attach(history);
        model.graphs = &graphs;
    }
    // The recorder, the model and the connected lambdas hold addresses inside this object, so a
    // copy would still point into the original. Deleting the copy also rules out a move.
    RandomRun(const RandomRun&) = delete;
    RandomRun& operator=(const RandomRun&) = delete;
};

TEST(UndoHistory, RandomSequencesMatchTheReferenceModel)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        RandomRun run;
        // The names bind by position and have to follow the member order of RandomRun.
        auto& [graphs, history, recorder, model, script] = run;
        for (int step = 0; step < 60; ++step) {
            randomStep(random, history, model, graphs, script);
            // The whole lists are compared after each step, so the test stops at the first
            // operation that differs and names it.
            ASSERT_EQ(recorder.events, model.events) << "seed " << seed << " after " << script.back();
        }
    }
}

// A state taken at a random moment and given back after more random
// operations (changes on top, undo into a branch replaced later, a new
// limit, clearing) leaves the history as it was then: from there on it
// answers every operation as it would have without the detour.
TEST(UndoHistory, ARestoredStateAnswersAsTheHistoryDidWhenItWasTaken)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        RandomRun run;
        auto& [graphs, history, recorder, model, script] = run;
        std::optional<std::pair<UndoHistory::State, Model>> saved;
        for (int step = 0; step < 80; ++step) {
            const auto op = random() % 100;
            if (op < 8) {
                script.push_back("save");
                // State and model are taken at the same moment and replace any earlier pair. A
                // restore does not use them up, so one pair may be given back several times.
                saved.emplace(history.state(), model);
            } else if (op < 16 && saved) {
                script.push_back("restore");
                history.restore(saved->first);
                model.restore(saved->second);
                // The limit sends no signal of its own, so it is compared directly.
                ASSERT_EQ(history.maxSize(), model.maxSize) << "seed " << seed;
            } else {
                randomStep(random, history, model, graphs, script);
            }
            ASSERT_EQ(recorder.events, model.events) << "seed " << seed << " after " << script.back();
        }
    }
}

TEST(UndoHistory, SizeThreeKeepsTwoUndoSteps)
{
    std::vector<Graph> graphs;
    UndoHistory history;
    Recorder recorder;
    recorder.graphs = &graphs;
    recorder.attach(history);
    history.onSetMaxSize(3);
    for (int i = 0; i < 5; ++i) {
        graphs.push_back(makeGraph(true));
        history.onDocumentGraphChanged(graphs.back());
    }
    recorder.events.clear();
    history.onUndo();
    history.onUndo();
    history.onUndo();
    // Of the graphs 0 to 4 a limit of 3 keeps 2, 3 and 4. The first undo leaves the newest, the
    // second reaches the oldest, and the third finds nothing and stays silent.
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "redo 1", "graph 3", "undo 0", "graph 2" }));
}

TEST(UndoHistory, DefaultSizeNeverOffersUndo)
{
    std::vector<Graph> graphs;
    UndoHistory history;
    Recorder recorder;
    recorder.graphs = &graphs;
    recorder.attach(history);
    for (int i = 0; i < 4; ++i) {
        graphs.push_back(makeGraph(i % 2 == 0));
        history.onDocumentGraphChanged(graphs.back());
    }
    history.onUndo();
    EXPECT_TRUE(recorder.events.empty());
    history.onClear();
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "undo 0", "redo 0" }));
}

TEST(UndoHistory, IntermediateGraphsOfOneChangeMakeOneStep)
{
    std::vector<Graph> graphs;
    UndoHistory history;
    Recorder recorder;
    recorder.graphs = &graphs;
    recorder.attach(history);
    history.onSetMaxSize(0);
    graphs = { makeGraph(true), makeGraph(false), makeGraph(false), makeGraph(true) };
    for (const auto& g : graphs) {
        history.onDocumentGraphChanged(g);
    }
    history.onUndo();
    history.onUndo();
    // Graph 1 opens the step, 2 and 3 take its slot, so undo is announced once and one undo leads
    // from graph 3 straight to graph 0. The second call adds no event.
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "undo 1", "redo 1", "undo 0", "graph 0" }));
}

TEST(UndoHistory, LongUnlimitedHistoryIsReleasedWithoutDeepRecursion)
{
    // Small graphs: only the chain length matters.
    auto history = std::make_unique<UndoHistory>();
    history->onSetMaxSize(0);
    const auto shared = makeGraph(true);
    for (int i = 0; i < 100000; ++i) {
        // A new object each time, since adding the same pointer again would be ignored and the
        // chain would not grow.
        auto g = std::make_shared<DocumentGraph>(*shared);
        history->onDocumentGraphChanged(g);
    }
    // Undo half way so that the redo tail is long as well.
    for (int i = 0; i < 50000; ++i) {
        history->onUndo();
    }
    // Setting the limit, though unchanged, drops the redo tail and so releases 50000 snapshots in
    // one go.
    history->onSetMaxSize(0);
    for (int i = 0; i < 100000; ++i) {
        history->onDocumentGraphChanged(std::make_shared<DocumentGraph>(*shared));
    }
    // Now the undo side goes, about 150000 snapshots long. Releasing each from within the
    // destructor of its neighbour would exhaust the stack; getting past this line is the result.
    history.reset();
    SUCCEED();
}

} // namespace
