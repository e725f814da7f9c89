#pragma once
// A short closed tour through plane points: iterated random removal and
// cheapest reinsertion from a fixed-seeded generator, so one input always
// gives one order. Above 1000 points, whose reinsertion would take too long,
// a nearest-neighbour tour improved by 2-opt and Or-opt moves: never longer
// than the plain nearest-neighbour tour from the first point, all points
// being finite.

#include <nkgeo/point.h>

#include <cstdint>
#include <span>
#include <vector>

namespace nkgeo::d2 {

// xoroshiro128+ with the rotation and shift constants 55, 14 and 36, as a
// standard random bit generator over the full 64-bit range.
class Xoroshiro128Plus {
public:
    using result_type = std::uint64_t;

    Xoroshiro128Plus(std::uint64_t s0, std::uint64_t s1)
        : m_s0(s0)
        , m_s1(s1)
    {
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type { 0 }; }

    result_type operator()()
    {
        const std::uint64_t result = m_s0 + m_s1;
        const std::uint64_t t = m_s0 ^ m_s1;
        m_s0 = rotl(m_s0, 55) ^ t ^ (t << 14);
        m_s1 = rotl(t, 36);
        return result;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t m_s0;
    std::uint64_t m_s1;
};

// Indices of `points` in visiting order; a permutation of 0 .. n - 1. Polls
// the run's stop (nkcore::checkDeadline).
std::vector<std::uint32_t> shortTour(std::span<const Point2d> points);

// The closed length of a tour: consecutive distances plus the way back to the start.
double closedLength(std::span<const Point2d> points, std::span<const std::uint32_t> tour);

} // namespace nkgeo::d2
