#pragma once
// The numbering of the fitting variants (rotations) of all inputs of one
// nesting: one entry per variant, or one per unordered pair of variants, the
// variants of input 0 first, then those of input 1, and so on.

#include <nkcore/nkstrongtype.h>

#include <cstdint>
#include <vector>

namespace nknest {

struct InputDescriptorTag { };
// The index of a prepared part in the nesting input.
using InputDescriptor = NKStrongTypeBaseMinimal<std::uint32_t, InputDescriptorTag>;

namespace presteps {

// One fitting variant: `variant` counts in the input's list of variants that
// fit the boundary, not in all its rotations.
struct VariantKey {
    std::uint32_t input = 0;
    std::uint32_t variant = 0;
    friend bool operator==(const VariantKey&, const VariantKey&) = default;
};

} // namespace presteps

namespace detail {

// Exclusive prefix sums of the per-input variant counts, and their total.
inline std::uint64_t variantOffsets(const std::vector<std::uint64_t>& counts, std::vector<std::uint64_t>& offsets)
{
    offsets.clear();
    offsets.reserve(counts.size());
    std::uint64_t total = 0;
    for (const std::uint64_t c : counts) {
        offsets.push_back(total);
        total += c;
    }
    return total;
}

} // namespace detail

template <class Entry> struct VariantTable {
    std::vector<std::uint64_t> offsets;
    std::vector<Entry> entries;

    VariantTable() = default;
    // Empty entries, one per variant, filled in place afterwards.
    explicit VariantTable(const std::vector<std::uint64_t>& counts)
        : entries(static_cast<std::size_t>(detail::variantOffsets(counts, offsets)))
    {
    }

    std::uint64_t flatIndex(const presteps::VariantKey& key) const { return offsets[key.input] + key.variant; }
    const Entry& operator[](const presteps::VariantKey& key) const { return entries[flatIndex(key)]; }
    Entry& operator[](const presteps::VariantKey& key) { return entries[flatIndex(key)]; }
};

template <class Entry> struct VariantPairTable {
    std::vector<std::uint64_t> offsets;
    // The pair of flat indices i <= j at i + j (j + 1) / 2.
    std::vector<Entry> entries;

    VariantPairTable() = default;
    explicit VariantPairTable(const std::vector<std::uint64_t>& counts)
    {
        const std::uint64_t t = detail::variantOffsets(counts, offsets);
        entries.resize(static_cast<std::size_t>(t * (t + 1) / 2));
    }

    static std::uint64_t pairIndex(std::uint64_t i, std::uint64_t j) { return i + j * (j + 1) / 2; }
    std::uint64_t flatIndex(const presteps::VariantKey& key) const { return offsets[key.input] + key.variant; }
    // The entry of flat indices i <= j.
    const Entry& pair(std::uint64_t i, std::uint64_t j) const { return entries[pairIndex(i, j)]; }
    Entry& pair(std::uint64_t i, std::uint64_t j) { return entries[pairIndex(i, j)]; }
};

} // namespace nknest
