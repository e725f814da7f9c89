#pragma once
// Writing the records of a large archive without asking the archive library
// for each record's class version. The library looks the version up in a
// hash set of its own, takes a lock and searches a process-wide table for
// every versioned record, also for the thousandth of a type; in a project of
// a few thousand nodes that is a good part of the writing.
//
// While a WrittenVersions lives, saveRecord hands the first record of each
// type to the archive as usual (which writes the version in front of it) and
// notes the type; later records of that type are written by their own save
// function with the declared version, which gives the same bytes: the archive
// writes a version only at a type's first occurrence. A record whose type
// was written before the book was opened goes through the archive once more,
// which writes no version again. The book belongs to one archive and one
// thread; with none open, or for another archive, saveRecord is the archive's
// own call.

#include <cereal/access.hpp>
#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace nkgeo::stored {

class WrittenVersions {
public:
    explicit WrittenVersions(cereal::PortableBinaryOutputArchive& archive)
        : m_archive(&archive)
        , m_previous(current())
    {
        current() = this;
    }
    ~WrittenVersions() { current() = m_previous; }
    WrittenVersions(const WrittenVersions&) = delete;
    WrittenVersions& operator=(const WrittenVersions&) = delete;

    // The open book of this thread for that archive, or null.
    static WrittenVersions* of(const cereal::PortableBinaryOutputArchive& archive)
    {
        auto* book = current();
        return book && book->m_archive == &archive ? book : nullptr;
    }

    template <class T> bool has() const
    {
        for (const auto* type : m_types) {
            if (type == key<T>()) {
                return true;
            }
        }
        return false;
    }
    template <class T> void add() { m_types.push_back(key<T>()); }

private:
    template <class T> struct Key {
        static constexpr char value = 0;
    };
    // One address per type, in every translation unit alike.
    template <class T> static const void* key() { return &Key<T>::value; }

    static WrittenVersions*& current()
    {
        thread_local WrittenVersions* book = nullptr;
        return book;
    }

    cereal::PortableBinaryOutputArchive* m_archive;
    WrittenVersions* m_previous;
    // A project holds a few dozen record types: a list is searched faster
    // than a hash table is asked.
    std::vector<const void*> m_types;
};

// Writes a record of a type with a versioned save or serialize function, as
// archive(record) would.
template <class T> void saveRecord(cereal::PortableBinaryOutputArchive& archive, const T& record)
{
    static_assert(std::is_class_v<T>, "the archive writes no class version for other types");
    auto* book = WrittenVersions::of(archive);
    if (book && book->template has<T>()) {
        const std::uint32_t version = cereal::detail::Version<T>::version;
        // Serialize functions serve both directions and leave a record
        // unchanged while saving.
        auto& value = const_cast<T&>(record);
        if constexpr (requires { save(archive, record, version); }) {
            save(archive, record, version);
        } else if constexpr (requires { serialize(archive, value, version); }) {
            serialize(archive, value, version);
        } else {
            cereal::access::member_serialize(archive, value, version);
        }
        return;
    }
    archive(record);
    if (book) {
        book->template add<T>();
    }
}

// archive(record) in any archive; in the portable binary output archive
// through saveRecord. For the functions that serve both directions.
template <class Archive, class T> void archiveRecord(Archive& archive, T& record)
{
    if constexpr (std::is_same_v<Archive, cereal::PortableBinaryOutputArchive>) {
        saveRecord(archive, static_cast<const T&>(record));
    } else {
        archive(record);
    }
}

// Writes a shared pointer to a record as the archive library writes one (its
// id, and the record where it first occurs), the record through saveRecord.
template <class T>
void saveSharedRecord(cereal::PortableBinaryOutputArchive& archive, const std::shared_ptr<T>& pointer)
{
    static_assert(!std::is_polymorphic_v<T>, "the library writes polymorphic pointers with their type");
    const std::uint32_t id = archive.registerSharedPointer(pointer);
    archive(id);
    if (id & cereal::detail::msb_32bit) {
        saveRecord(archive, *pointer);
    }
}

} // namespace nkgeo::stored
