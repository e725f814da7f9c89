#pragma once
// Reading damaged copies of a valid archive: seeded random truncations, byte
// flips and runs of high bytes (which turn counts and ids into huge values),
// or, for small archives, every truncation and every flipped byte.
// A reader of outside data must refuse each copy with one of the error
// families it documents, or read a value; anything else (a bad_alloc or
// length_error from a count taken at its word, another exception, a crash
// under the sanitizers) is a fault.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace kelo::testing {

struct DamagedCopy {
    std::string what; // how the copy was made, for the failure message
    std::string bytes;
};

// The damaged copies of `valid`, the same for the same seed. The first byte
// (the archive's byte order) is kept so that the damage reaches the records.
inline std::vector<DamagedCopy> damagedCopies(const std::string& valid, unsigned seed, int perKind = 40)
{
    std::vector<DamagedCopy> copies;
    if (valid.size() < 2) {
        return copies;
    }
    std::mt19937 random(seed);
    const auto position = [&] { return 1 + random() % (valid.size() - 1); };
    for (int i = 0; i < perKind; ++i) {
        const std::size_t cut = position();
        copies.push_back({ "cut at " + std::to_string(cut), valid.substr(0, cut) });
    }
    for (int i = 0; i < 2 * perKind; ++i) {
        std::string bytes = valid;
        std::string what = "flipped";
        const int n = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < n; ++k) {
            const std::size_t at = position();
            const auto mask = static_cast<unsigned char>(1 + random() % 255);
            bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ mask);
            what += " " + std::to_string(at);
        }
        copies.push_back({ what, std::move(bytes) });
    }
    for (int i = 0; i < perKind; ++i) {
        std::string bytes = valid;
        const std::size_t at = position();
        const char high = (i % 2) ? '\x7F' : '\xFF';
        for (std::size_t k = at; k < bytes.size() && k < at + 8; ++k) {
            bytes[k] = high;
        }
        copies.push_back({ "high bytes at " + std::to_string(at), std::move(bytes) });
    }
    return copies;
}

namespace detail {
template <class Read> void readRefusing(Read& read)
{
    read();
}
template <class Read, class Expected, class... Rest> void readRefusing(Read& read)
{
    try {
        readRefusing<Read, Rest...>(read);
    } catch (const Expected&) {
    }
}
} // namespace detail

// Runs `read` and returns an empty text when it read or failed with one of
// the `Expected` error types, else a description of the fault.
template <class... Expected, class Read> std::string faultOfDamagedRead(Read read)
{
    try {
        detail::readRefusing<Read, Expected...>(read);
        return {};
    } catch (const std::bad_alloc&) {
        return "an allocation beyond the bytes left (std::bad_alloc)";
    } catch (const std::length_error& e) {
        return std::string("an allocation beyond the bytes left (std::length_error: ") + e.what() + ")";
    } catch (const std::exception& e) {
        return std::string("an error of another kind (") + typeid(e).name() + ": " + e.what() + ")";
    } catch (...) {
        return "an error that is not a standard exception";
    }
}

// The faults of reading every damaged copy of `valid` with read(bytes), one
// line each; empty when the reader refused or read them all cleanly.
template <class... Expected, class Read>
std::string faultsOfDamagedReads(const std::string& valid, unsigned seed, Read read, int perKind = 40)
{
    std::string faults;
    for (const auto& copy : damagedCopies(valid, seed, perKind)) {
        const std::string fault = faultOfDamagedRead<Expected...>([&] { read(copy.bytes); });
        if (!fault.empty()) {
            faults += copy.what + ": " + fault + "\n";
        }
    }
    return faults;
}

// Exhaustive damage, for archives small enough to read once per byte: every
// prefix, and every byte flipped by each of a few masks. The copy handed to
// `visit` lives only for the call.

// A flip mask that moves with the offset: bit (offset mod 8), so that every
// bit position is reached across the archive.
inline constexpr unsigned rotatingBit = 0;

// Calls visit(copy, length) for every prefix of `valid` from `shortest`
// bytes up to one byte short of it.
template <class Visit> void forEachTruncation(const std::string& valid, Visit visit, std::size_t shortest = 0)
{
    DamagedCopy copy;
    for (std::size_t n = shortest; n < valid.size(); ++n) {
        copy.what = "cut at " + std::to_string(n);
        copy.bytes.assign(valid, 0, n);
        visit(static_cast<const DamagedCopy&>(copy), n);
    }
}

// Calls visit(copy, offset) for every offset from `first` on and every mask
// in `masks`, the copy having that one byte XORed with the mask.
template <class Visit>
void forEachFlip(const std::string& valid, std::initializer_list<unsigned> masks, Visit visit, std::size_t first = 0)
{
    DamagedCopy copy { {}, valid };
    for (std::size_t at = first; at < valid.size(); ++at) {
        for (const unsigned given : masks) {
            const auto mask = static_cast<unsigned char>(given == rotatingBit ? 1u << (at % 8) : given);
            copy.what = "flipped " + std::to_string(at) + " by " + std::to_string(mask);
            copy.bytes[at] = static_cast<char>(static_cast<unsigned char>(valid[at]) ^ mask);
            visit(static_cast<const DamagedCopy&>(copy), at);
        }
        copy.bytes[at] = valid[at];
    }
}

// The faults of reading every prefix (from `first` bytes) and every flip (at
// offsets from `first`) of `valid` with read(bytes), one line each, as
// faultsOfDamagedReads gives them.
template <class... Expected, class Read>
std::string faultsOfEveryDamage(
    const std::string& valid, std::initializer_list<unsigned> masks, Read read, std::size_t first = 0)
{
    std::string faults;
    const auto attempt = [&](const DamagedCopy& copy, std::size_t) {
        const std::string fault = faultOfDamagedRead<Expected...>([&] { read(copy.bytes); });
        if (!fault.empty()) {
            faults += copy.what + ": " + fault + "\n";
        }
    };
    forEachTruncation(valid, attempt, first);
    forEachFlip(valid, masks, attempt, first);
    return faults;
}

} // namespace kelo::testing
