#pragma once
// The value output archive's node stack: a cereal output archive that builds
// one QVariant tree in the script value form. The hooks that drive it live in
// the qvariantoutputarchive_*.h headers; include qvariantoutputarchive.h to get
// all.

#include <nkcore/deadline.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cereal/cereal.hpp>

#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace nkqtbase {

// Parameters, in order: the referencer type; three per-type policies (one that
// no configuration sets, the forward policy and the null-reference policy);
// whether every record type's class version is written; and a flag that only
// the input archive reads. The node operations behave the same in every
// configuration; see archiveconfigurations.h for the configurations in use.
template <class Referencer, template <class> class UnusedPolicy, template <class> class ForwardPolicy,
    template <class> class InvalidPtrPolicy, bool ClassVersions, bool UnusedFlag>
class QVariantOutputArchive
    : public cereal::OutputArchive<
          QVariantOutputArchive<Referencer, UnusedPolicy, ForwardPolicy, InvalidPtrPolicy, ClassVersions, UnusedFlag>> {
public:
    using ReferencerType = Referencer;
    template <class T> using IsForwarded = ForwardPolicy<T>;
    template <class T> using DisallowsNull = InvalidPtrPolicy<T>;
    static constexpr bool writesClassVersions = ClassVersions;

    // Nothing written yet, a value, a list, a map.
    using Node = std::variant<std::monostate, QVariant, QVariantList, QVariantMap>;

    // `result` receives the tree when the archive is destroyed, and not before.
    explicit QVariantOutputArchive(QVariant& result, Referencer* referencer = nullptr)
        : cereal::OutputArchive<QVariantOutputArchive>(this)
        , m_result(result)
        , m_referencer(referencer)
    {
        m_nodes.emplace_back();
    }

    QVariantOutputArchive(const QVariantOutputArchive&) = delete;
    QVariantOutputArchive& operator=(const QVariantOutputArchive&) = delete;

    // Also after a failure: the caller then discards the partial tree.
    ~QVariantOutputArchive() override { m_result = toVariant(std::move(m_nodes.back())); }

    Referencer* referencer() const noexcept { return m_referencer; }

    std::size_t stackSize() const noexcept { return m_nodes.size(); }

    // --- Node operations ---------------------------------------------------

    void startMap() { m_nodes.back().template emplace<QVariantMap>(); }
    void startList() { m_nodes.back().template emplace<QVariantList>(); }
    void writeNull() { m_nodes.back().template emplace<QVariant>(); }
    void push() { m_nodes.emplace_back(); }

    // Sizes the list below the top once for a sequence of `count` elements.
    void reserveList(int count) { std::get<QVariantList>(below()).reserve(count); }

    void stackPopIntoMap(const QString& key)
    {
        auto& map = std::get<QVariantMap>(below());
        map.insert(key, toVariant(std::move(m_nodes.back())));
        m_nodes.pop_back();
    }

    void stackPopIntoList()
    {
        if (std::holds_alternative<std::monostate>(m_nodes.back())) {
            m_nodes.pop_back();
            return;
        }
        auto& list = std::get<QVariantList>(below());
        list.append(toVariant(std::move(m_nodes.back())));
        m_nodes.pop_back();
        // A large result is converted within the run's time limit.
        m_deadline();
    }

    void stackPopInline()
    {
        auto& node = m_nodes.back();
        if (std::holds_alternative<std::monostate>(node)) {
            m_nodes.pop_back();
            return;
        }
        if (auto* map = std::get_if<QVariantMap>(&node)) {
            below() = std::move(*map);
            m_nodes.pop_back();
            return;
        }
        stackPopIntoList();
    }

    // --- Steps of the hooks ------------------------------------------------

    // A leaf value at the top node.
    void writeValue(QVariant value)
    {
        writeNull();
        std::get<QVariant>(m_nodes.back()) = std::move(value);
        valueEpilogue();
    }

    // Within a list, the finished value becomes an element and an empty node
    // takes the next one.
    void valueEpilogue()
    {
        if (belowIsList()) {
            stackPopIntoList();
            push();
        }
    }

    void recordPrologue()
    {
        startList();
        push();
    }

    // The record's inner node replaces the list its prologue opened when it
    // became a map (named members) and is dropped when empty; the record then
    // becomes an element of an enclosing list.
    void recordEpilogue()
    {
        if (!belowIsList()) {
            return;
        }
        const auto& node = m_nodes.back();
        if (std::holds_alternative<QVariantMap>(node) || std::holds_alternative<std::monostate>(node)) {
            stackPopInline();
            if (!belowIsList()) {
                return;
            }
        }
        stackPopIntoList();
        push();
    }

    // A named member: the top node becomes the record's map and the member's
    // value goes into a node of its own.
    void memberPrologue(bool present = true)
    {
        if (!std::holds_alternative<QVariantMap>(m_nodes.back())) {
            startMap();
        }
        if (present) {
            push();
        }
    }

    // Set by the prologue of every value: whether a class version emitted
    // right after it is written.
    void setClassVersionWanted(bool wanted) noexcept { m_classVersionWanted = wanted; }
    bool classVersionWanted() const noexcept { return m_classVersionWanted; }

private:
    static QVariant toVariant(Node&& node)
    {
        switch (node.index()) {
        case 1:
            return std::move(*std::get_if<QVariant>(&node));
        case 2:
            return QVariant(*std::get_if<QVariantList>(&node));
        case 3:
            return QVariant(*std::get_if<QVariantMap>(&node));
        default:
            return QVariant();
        }
    }

    bool belowIsList() const noexcept
    {
        return m_nodes.size() >= 2 && std::holds_alternative<QVariantList>(m_nodes[m_nodes.size() - 2]);
    }

    // The node below the top; a root without one is treated like a node of
    // the wrong kind.
    Node& below()
    {
        if (m_nodes.size() < 2) {
            throw std::bad_variant_access();
        }
        return m_nodes[m_nodes.size() - 2];
    }

    QVariant& m_result;
    Referencer* m_referencer = nullptr;
    std::vector<Node> m_nodes;
    bool m_classVersionWanted = ClassVersions;
    nkcore::DeadlineCheck m_deadline { 1024 };
};

template <class A> struct IsQVariantOutputArchive : std::false_type {
};

template <class R, template <class> class P2, template <class> class P3, template <class> class P4, bool B1, bool B2>
struct IsQVariantOutputArchive<QVariantOutputArchive<R, P2, P3, P4, B1, B2>> : std::true_type {
};

// Constrains the save hooks to the value output archives.
template <class A>
concept ValueOutputArchive = IsQVariantOutputArchive<std::remove_cv_t<A>>::value;

} // namespace nkqtbase
