#pragma once
// The graphs a graph manipulator has installed, as a chain of snapshots that
// undo and redo walk along. The graphs of one unfinished change overwrite the
// newest snapshot, so one change makes one step.
//
// Memory: a snapshot keeps its whole graph alive (assemblies, 2D
// representations). With no size limit (0) the history grows without bound.

#include <kelo/base/documentgraph/documentgraph.h>

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelo::backend {

class UndoHistory : public QObject {
    Q_OBJECT

public:
    struct DocumentGraphStackElement {
        std::shared_ptr<const kelo::DocumentGraph> graph;
        std::weak_ptr<DocumentGraphStackElement> previous;
        std::shared_ptr<DocumentGraphStackElement> next;

        // Releases the newer elements one after another: a long chain freed
        // through nested destructors would overflow the stack.
        ~DocumentGraphStackElement();
    };

    // What undo and redo can reach at one moment: the graphs of the chain
    // from the oldest snapshot kept to the newest one redo reaches, which of
    // them is current, and the size limit. It holds graphs, not snapshots, so
    // that keeping it keeps no snapshot alive that the history let go.
    struct State {
        std::vector<std::shared_ptr<const kelo::DocumentGraph>> graphs;
        // Empty graphs: no snapshot at all.
        std::size_t current = 0;
        // The oldest snapshot is kept (the history has had a finished graph).
        bool oldestKept = false;
        std::uint64_t maxSize = 1;
    };

    explicit UndoHistory(QObject* parent = nullptr);
    ~UndoHistory() override;

    std::uint64_t maxSize() const noexcept { return m_maxSize; }

    State state() const;
    // Back to `state`, whatever was done since (changes, undo, redo, a new
    // limit, clearing), with snapshots made anew; tells the possibilities of
    // undo and redo. Emits no graph: the caller installs the current one.
    void restore(const State& state);

signals:
    void documentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void undoPossible(bool possible);
    void redoPossible(bool possible);

public slots:
    void onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void onClear();
    void onUndo();
    void onRedo();
    // 0: no limit.
    void onSetMaxSize(std::uint64_t maxSize);

private:
    std::shared_ptr<DocumentGraphStackElement> m_oldest;
    std::shared_ptr<DocumentGraphStackElement> m_current;
    std::uint64_t m_maxSize = 1;
};

} // namespace kelo::backend
