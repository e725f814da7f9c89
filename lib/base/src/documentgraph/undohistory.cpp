/*
 * Keeps document graph snapshots as a chain in which next owns the newer element and previous is
 * only a weak link. m_oldest therefore holds what can still be undone: moving it forward lets
 * older elements die, and the expired previous link then ends undo. onUndo and onRedo move
 * m_current along the chain, while a new graph is appended behind it or overwrites it. state and
 * restore turn the chain into a flat list and back.
 */
#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/undohistory.h>

#include <algorithm>
#include <vector>

namespace kelo::backend {

namespace {

using Element = UndoHistory::DocumentGraphStackElement;

// Up to `steps` steps along the live previous links.
std::shared_ptr<Element> walkBack(std::shared_ptr<Element> element, std::uint64_t steps)
{
    while (steps > 0) {
        auto previous = element->previous.lock();
        if (!previous) {
            break;
        }
        element = std::move(previous);
        --steps;
    }
    return element;
}

bool hasLivePrevious(const std::shared_ptr<Element>& element)
{
    return element && !element->previous.expired();
}

} // namespace

UndoHistory::DocumentGraphStackElement::~DocumentGraphStackElement()
{
    // Without this loop each element would destroy its successor from within its own destructor,
    // one nested call per snapshot, and a long history could exhaust the stack.
    auto rest = std::move(next);
    // Only a chain that nobody else holds is taken apart here; an element
    // still held elsewhere keeps its own tail.
    while (rest && rest.use_count() == 1) {
        auto after = std::move(rest->next);
        rest = std::move(after);
    }
}

UndoHistory::UndoHistory(QObject* parent)
    : QObject(parent)
{
}

UndoHistory::~UndoHistory()
{
    m_current.reset();
    m_oldest.reset();
}

// An unfinished graph is overwritten in place by the next one, so intermediate results add no undo
// steps; a finished or null graph gets a successor instead.
void UndoHistory::onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph)
{
    if (!m_current) {
        m_current = std::make_shared<Element>();
        m_current->graph = documentGraph;
    } else if (m_current->graph == documentGraph) {
        // onUndo and onRedo move m_current before they emit, so a listener that hands the same
        // graph back ends here and the redo steps survive.
        return;
    } else if (!m_current->graph || kelo::isFinished(*m_current->graph)) {
        const bool undoBefore = hasLivePrevious(m_current);
        const bool hadRedo = m_current->next != nullptr;
        auto element = std::make_shared<Element>();
        element->graph = documentGraph;
        element->previous = m_current;
        // This drops the old branch that redo could reach, which is why hadRedo is read first.
        m_current->next = element;
        m_current = std::move(element);
        if (m_maxSize != 1 && !undoBefore) {
            emit undoPossible(true);
        }
        if (hadRedo) {
            emit redoPossible(false);
        }
    } else {
        m_current->graph = documentGraph;
    }
    if (!m_oldest && (!m_current->graph || kelo::isFinished(*m_current->graph))) {
        m_oldest = m_current;
    }
    if (m_maxSize != 0) {
        // With a limit of 3 the walk goes two steps back: the current snapshot and two to undo to
        // stay, and older ones lose their owner.
        m_oldest = walkBack(m_current, m_maxSize - 1);
    }
}

void UndoHistory::onUndo()
{
    if (!hasLivePrevious(m_current)) {
        return;
    }
    const bool wasNewest = m_current->next == nullptr;
    m_current = m_current->previous.lock();
    if (wasNewest) {
        emit redoPossible(true);
    }
    if (!hasLivePrevious(m_current)) {
        emit undoPossible(false);
    }
    emit documentGraphChanged(m_current->graph);
}

void UndoHistory::onRedo()
{
    if (!m_current) {
        return;
    }
    const bool undoBefore = hasLivePrevious(m_current);
    if (!m_current->next) {
        return;
    }
    m_current = m_current->next;
    if (!undoBefore) {
        emit undoPossible(true);
    }
    if (!m_current->next) {
        emit redoPossible(false);
    }
    emit documentGraphChanged(m_current->graph);
}

void UndoHistory::onClear()
{
    m_current.reset();
    m_oldest.reset();
    emit undoPossible(false);
    emit redoPossible(false);
}

UndoHistory::State UndoHistory::state() const
{
    State state;
    state.maxSize = m_maxSize;
    state.oldestKept = m_oldest != nullptr;
    if (!m_current) {
        return state;
    }
    // The chain runs from the oldest snapshot through the current one, whose
    // newer snapshots are the ones redo reaches.
    bool found = false;
    // After graphs A, B, C and one undo this yields the list A, B, C with current 1.
    for (auto element = m_oldest ? m_oldest : m_current; element; element = element->next) {
        if (element == m_current) {
            state.current = state.graphs.size();
            found = true;
        }
        state.graphs.push_back(element->graph);
    }
    if (!found) {
        // Not on the chain from the oldest: only the current one and newer.
        state.graphs.clear();
        state.current = 0;
        state.oldestKept = false;
        for (auto element = m_current; element; element = element->next) {
            state.graphs.push_back(element->graph);
        }
    }
    return state;
}

void UndoHistory::restore(const State& state)
{
    m_maxSize = state.maxSize;
    m_current.reset();
    m_oldest.reset();
    std::vector<std::shared_ptr<Element>> chain;
    chain.reserve(state.graphs.size());
    for (const auto& graph : state.graphs) {
        auto element = std::make_shared<Element>();
        element->graph = graph;
        if (!chain.empty()) {
            element->previous = chain.back();
            chain.back()->next = element;
        }
        chain.push_back(std::move(element));
    }
    if (!chain.empty()) {
        // An index beyond the list is clamped: current 5 with three graphs selects the last.
        m_current = chain[std::min(state.current, chain.size() - 1)];
        if (state.oldestKept) {
            m_oldest = chain.front();
        }
    }
    // Released from the front: what no oldest snapshot keeps goes now.
    chain.clear();
    // Asked only after the clear, because until then the vector kept the previous links alive.
    emit undoPossible(hasLivePrevious(m_current));
    emit redoPossible(m_current && m_current->next);
}

void UndoHistory::onSetMaxSize(std::uint64_t maxSize)
{
    m_maxSize = maxSize;
    if (!m_current) {
        return;
    }
    // Zero means no limit, so the walk runs to the oldest element still alive.
    m_oldest = walkBack(m_current, maxSize == 0 ? UINT64_MAX : maxSize - 1);
    m_current->next.reset();
    emit redoPossible(false);
    emit undoPossible(m_oldest != m_current);
}

} // namespace kelo::backend
