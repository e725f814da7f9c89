#pragma once
// The list of native objects that scripts hold by reference: each object is
// listed once, under an id that a script value carries instead of the object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace nkqtbase {

// Lists shared objects of the types Ts under ids. One id counter serves all
// types, so an id names at most one object of any type. Objects are found by
// address: two pointers to the same object share one entry. Listed objects
// stay alive until the entry is dropped.
//
// The referencer over no type lists nothing; it is the referencer type of the
// archives that never meet a shared object.
template <class... Ts> class SharedPtrReferencer {
public:
    using Id = std::int64_t;

    // The id that stands for a null pointer in a script value; never listed.
    static constexpr Id nullId = -1;

    template <class T> static constexpr bool lists = (std::is_same_v<std::remove_cv_t<T>, Ts> || ...);

    // The id of the object, listing it under a new id when it is not listed
    // yet. A null pointer gives nullId and lists nothing.
    template <class T>
    requires lists<T> Id reference(const std::shared_ptr<T>& pointer)
    {
        if (!pointer) {
            return nullId;
        }
        auto& entries = sequence<T>();
        for (const auto& entry : entries) {
            if (entry.object.get() == pointer.get()) {
                return entry.id;
            }
        }
        // The id is spent before appending: should the append fail, the id is
        // still never handed out twice.
        const Id id = m_nextId++;
        entries.push_back(Entry<Object<T>> { id, pointer });
        return id;
    }

    // The id of the object's entry, or nothing when it is not listed.
    template <class T>
    requires lists<T> std::optional<Id> findId(const std::shared_ptr<T>& pointer)
    const
    {
        if (!pointer) {
            return std::nullopt;
        }
        for (const auto& entry : sequence<T>()) {
            if (entry.object.get() == pointer.get()) {
                return entry.id;
            }
        }
        return std::nullopt;
    }

    // The object of type T listed under id, or an empty pointer. Objects of
    // other types are not searched.
    template <class T>
    requires lists<T> std::shared_ptr<const T> findPointer(Id id)
    const
    {
        for (const auto& entry : sequence<T>()) {
            if (entry.id == id) {
                return entry.object;
            }
        }
        return {};
    }

    // Drops every entry (releasing objects not held elsewhere) but keeps the
    // id counter: an id handed out before stays unknown afterwards instead of
    // naming whatever object is listed next.
    void clear() noexcept
    {
        std::apply([](auto&... entries) { (entries.clear(), ...); }, m_entries);
    }

    // The id the next newly listed object will get.
    Id nextId() const noexcept { return m_nextId; }

    // The number of listed objects of all types.
    std::size_t size() const noexcept
    {
        return std::apply([](const auto&... entries) { return (std::size_t { 0 } + ... + entries.size()); }, m_entries);
    }

private:
    template <class T> using Object = std::remove_cv_t<T>;

    template <class T> struct Entry {
        Id id;
        std::shared_ptr<const T> object;
    };

    template <class T> std::vector<Entry<Object<T>>>& sequence() noexcept
    {
        return std::get<std::vector<Entry<Object<T>>>>(m_entries);
    }

    template <class T> const std::vector<Entry<Object<T>>>& sequence() const noexcept
    {
        return std::get<std::vector<Entry<Object<T>>>>(m_entries);
    }

    std::tuple<std::vector<Entry<Ts>>...> m_entries;
    Id m_nextId = 1;
};

} // namespace nkqtbase
