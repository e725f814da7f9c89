#pragma once
// The value input archive's node stack: a cereal input archive that walks a
// QVariant tree one level per node. The load hooks that drive it live in the
// qvariantinputarchive_*.h headers; include qvariantinputarchive.h to get all.

#include <nkcore/nkexception.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cereal/cereal.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace nkqtbase {

// Whether a plain value is a number, of an integer or a floating-point kind.
inline bool isNumberValue(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// What a plain value holds, in script words ("a number", "undefined"): for
// the messages of failed loads.
inline std::string valueKindName(const QVariant& value)
{
    if (isNumberValue(value)) {
        return "a number";
    }
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return "undefined";
    case QMetaType::Nullptr:
        return "null";
    case QMetaType::Bool:
        return "a boolean";
    case QMetaType::QString:
        return "a string";
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return "an array";
    case QMetaType::QVariantMap:
        return "an object";
    case QMetaType::QByteArray:
        return "an ArrayBuffer";
    default:
        return value.isNull() ? "null" : "another kind of value";
    }
}

// Parameters, in order: the referencer type; three per-type predicates (the
// second is unused, the third selects forwarded types, the fourth is the
// null-reference policy); whether class versions are part of the form; and
// whether values must have the strict form: a sequence given as a list (else
// anything that is no list reads as an empty sequence) and a number as a
// number or the text of one, whole for an integer (else Qt's conversion
// decides, which makes a boolean 1 or 0 and other text 0). Only the
// reference loads look at the referencer and the null policy, and only the
// sequence size and the number leaves at the last flag; everything else
// behaves the same in every configuration.
template <class Referencer, template <class> class UnusedPolicy, template <class> class ForwardPolicy,
    template <class> class InvalidPtrPolicy, bool ClassVersions, bool StrictForm>
class QVariantInputArchive
    : public cereal::InputArchive<
          QVariantInputArchive<Referencer, UnusedPolicy, ForwardPolicy, InvalidPtrPolicy, ClassVersions, StrictForm>,
          0> {
public:
    using ReferencerType = Referencer;
    template <class T> using IsForwarded = ForwardPolicy<T>;
    template <class T> using DisallowsNull = InvalidPtrPolicy<T>;
    static constexpr bool strictForm = StrictForm;

    // A list being read: the elements not handed out yet, and the position of
    // the next one.
    struct ListCursor {
        QVariantList list;
        std::int32_t index = 0;
    };

    // Plain value (not interpreted yet), list cursor, or map.
    using Node = std::variant<QVariant, ListCursor, QVariantMap>;

    // The root is taken over; pass a copy to keep a tree (copies share their
    // data, and the archive never writes into shared data).
    explicit QVariantInputArchive(QVariant root, Referencer* referencer = nullptr)
        : cereal::InputArchive<QVariantInputArchive, 0>(this)
        , m_referencer(referencer)
    {
        m_stack.emplace_back(std::in_place_type<QVariant>, std::move(root));
        m_names.emplace_back();
    }

    QVariantInputArchive(const QVariantInputArchive&) = delete;
    QVariantInputArchive& operator=(const QVariantInputArchive&) = delete;
    ~QVariantInputArchive() override = default;

    Referencer* referencer() const noexcept { return m_referencer; }

    std::size_t stackSize() const noexcept { return m_stack.size(); }
    bool endOfList() const noexcept { return m_endOfList; }

    Node& top()
    {
        if (m_stack.empty()) {
            throw NKCerealException("Stack empty");
        }
        return m_stack.back();
    }

    const Node& top() const
    {
        if (m_stack.empty()) {
            throw NKCerealException("Stack empty");
        }
        return m_stack.back();
    }

    bool parentIsMap() const { return std::holds_alternative<QVariantMap>(parent()); }
    bool parentIsList() const { return std::holds_alternative<ListCursor>(parent()); }

    // Enters the entry `name` of the map on top. An absent entry of an
    // optional member reads as nothing.
    void stackPush(const char* name, bool optional)
    {
        auto* map = std::get_if<QVariantMap>(&top());
        if (map == nullptr) {
            throw NKCerealException("stackPush: Not writing to map");
        }
        const auto key = QString::fromUtf8(name);
        const auto found = map->constFind(key);
        if (found == map->constEnd()) {
            // An absent member reads as an invalid value; a failure then
            // names the member as the place where reading stopped.
            m_stack.emplace_back(std::in_place_type<QVariant>);
            m_names.push_back(key);
            if (!optional) {
                throw NKCerealException("stackPush: No name \"" + std::string(name) + "\" in map");
            }
            return;
        }
        // Copy the value before growing the stack: the map lives in it.
        QVariant value = found.value();
        m_stack.emplace_back(std::in_place_type<QVariant>, std::move(value));
        m_names.push_back(key);
    }

    // Hands out the next element of the list cursor on top.
    void stackPush()
    {
        auto* cursor = std::get_if<ListCursor>(&top());
        if (cursor == nullptr) {
            throw NKCerealException("stackPush: Not writing to list");
        }
        if (cursor->index >= cursor->list.size()) {
            m_endOfList = true;
            return;
        }
        // operator[] detaches a list still shared with the caller's tree, so
        // the move below takes from the archive's own copy.
        QVariant element = std::move(cursor->list[cursor->index]);
        ++cursor->index;
        m_stack.emplace_back(std::in_place_type<QVariant>, std::move(element));
        m_names.emplace_back();
        m_endOfList = false;
    }

    // Pushes a value that the tree does not hold (a default class version).
    void pushValue(QVariant value)
    {
        m_stack.emplace_back(std::in_place_type<QVariant>, std::move(value));
        m_names.emplace_back();
    }

    void stackPop()
    {
        if (m_stack.empty()) {
            throw NKCerealException("Stack empty");
        }
        m_stack.pop_back();
        m_names.pop_back();
    }

    bool enterMap()
    {
        auto& node = top();
        if (std::holds_alternative<QVariantMap>(node)) {
            return true;
        }
        auto* value = std::get_if<QVariant>(&node);
        if (value == nullptr || !value->canConvert(QMetaType::QVariantMap)) {
            return false;
        }
        QVariantMap map = value->toMap();
        node.template emplace<QVariantMap>(std::move(map));
        return true;
    }

    bool enterList()
    {
        auto& node = top();
        if (std::holds_alternative<ListCursor>(node)) {
            return true;
        }
        auto* value = std::get_if<QVariant>(&node);
        if (value == nullptr) {
            return false;
        }
        if (value->userType() == QMetaType::QVariantList) {
            QVariantList list = value->toList();
            node.template emplace<ListCursor>(ListCursor { std::move(list), 0 });
            return true;
        }
        if (!value->canConvert(QMetaType::QVariantList)) {
            return false;
        }
        // A value that merely converts to a list (a string list, say) counts
        // as a list only when it yields an element.
        QVariantList list = value->toList();
        if (list.isEmpty()) {
            return false;
        }
        node.template emplace<ListCursor>(ListCursor { std::move(list), 0 });
        return true;
    }

    // After a list element has been read, replaces it by the next one.
    void nextListElement()
    {
        if (m_stack.size() < 2 || !parentIsList()) {
            return;
        }
        m_stack.pop_back();
        m_names.pop_back();
        const auto& cursor = std::get<ListCursor>(m_stack.back());
        if (cursor.index < cursor.list.size()) {
            stackPush();
        }
    }

    // The element count of the sequence whose prologue ran last. Only a list
    // that this very prologue entered counts: a non-list element of an outer
    // list must not report the outer list's length.
    int listSize() const
    {
        if constexpr (StrictForm) {
            // A value that only converts to a list and yields no element
            // (an empty string list) is an empty list all the same.
            const auto* value = std::get_if<QVariant>(&top());
            if (m_sequenceCursor == noCursor && (value == nullptr || !value->canConvert(QMetaType::QVariantList))) {
                throw NKCerealException("Error loading sequence: no list");
            }
        }
        if (m_endOfList) {
            return 0;
        }
        if (m_stack.size() >= 2 && m_sequenceCursor == m_stack.size() - 2) {
            if (const auto* cursor = std::get_if<ListCursor>(&m_stack[m_stack.size() - 2])) {
                return cursor->list.size();
            }
        }
        return 0;
    }

    // Prologue of a record, sequence or reference: enters a list and hands out
    // its first element; a map (or anything else) stays as it is.
    void enterSequence()
    {
        if (enterList()) {
            m_sequenceCursor = m_stack.size() - 1;
            stackPush();
        } else {
            m_sequenceCursor = noCursor;
        }
    }

    // Where reading stands, for the message of a failed load: the member
    // names and list positions from the root down to the node on top, as a
    // script would write them ("content[2].name"); empty at the root.
    std::string position() const
    {
        // Appended piece by piece: GCC 12 warns falsely of an overflow
        // (-Wstringop-overflow) where a literal is put before a temporary string.
        std::string text;
        for (std::size_t i = 1; i < m_stack.size(); ++i) {
            if (!m_names[i].isEmpty()) {
                if (!text.empty()) {
                    text += '.';
                }
                text += m_names[i].toStdString();
            } else if (const auto* cursor = std::get_if<ListCursor>(&m_stack[i - 1])) {
                text += '[';
                text += std::to_string(cursor->index - 1);
                text += ']';
            }
        }
        return text;
    }

    // What the node on top holds, in script words ("a number", "undefined").
    std::string foundKind() const
    {
        if (m_stack.empty()) {
            return {};
        }
        const Node& node = m_stack.back();
        if (std::holds_alternative<ListCursor>(node)) {
            return "an array";
        }
        if (std::holds_alternative<QVariantMap>(node)) {
            return "an object";
        }
        return valueKindName(std::get<QVariant>(node));
    }

private:
    static constexpr std::size_t noCursor = static_cast<std::size_t>(-1);

    const Node& parent() const
    {
        if (m_stack.size() < 2) {
            throw NKCerealException("Stack too small");
        }
        return m_stack[m_stack.size() - 2];
    }

    Referencer* m_referencer = nullptr;
    std::vector<Node> m_stack;
    // Per node, the member name it was entered by; empty for the root, list
    // elements and pushed values.
    std::vector<QString> m_names;
    bool m_endOfList = false;
    // Stack position of the list cursor that the last sequence prologue
    // entered, or noCursor when that prologue found no list.
    std::size_t m_sequenceCursor = noCursor;
};

template <class A> struct IsQVariantInputArchive : std::false_type {
};

template <class R, template <class> class P2, template <class> class P3, template <class> class P4, bool B1, bool B2>
struct IsQVariantInputArchive<QVariantInputArchive<R, P2, P3, P4, B1, B2>> : std::true_type {
};

// Constrains the load hooks to the value input archives.
template <class A>
concept ValueInputArchive = IsQVariantInputArchive<std::remove_cv_t<A>>::value;

namespace detail::input {

// cereal asks every input archive for an output counterpart, against whose
// save_minimal it checks each load_minimal. No value reaches these archives
// through load_minimal (enums, the only candidates, are read by name), so the
// counterpart only needs to let cereal's own generic save_minimal be found.
class InputArchiveCounterpart : public cereal::OutputArchive<InputArchiveCounterpart> {
public:
    InputArchiveCounterpart()
        : cereal::OutputArchive<InputArchiveCounterpart>(this)
    {
    }
};

} // namespace detail::input

} // namespace nkqtbase

namespace cereal::traits::detail {

template <class R, template <class> class P2, template <class> class P3, template <class> class P4, bool B1, bool B2>
struct get_output_from_input<nkqtbase::QVariantInputArchive<R, P2, P3, P4, B1, B2>> {
    using type = nkqtbase::detail::input::InputArchiveCounterpart;
};

} // namespace cereal::traits::detail
