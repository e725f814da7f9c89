// The grid of a hole's fragment cuts: the cell size, the frame along the
// hole's longer side, the chords of the grid lines and the caches shared by
// translated copies of one hole.
#include <nkgeo/d2/convexhull.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/segmentintersection.h>

#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/fragmenting.h>
#include <nkcam/nkcamexception.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// Copies of one hole can have different neighbours, hence different clearances and fragment sizes,
// so the size is part of the key. The cut length and effort caches pass 0 for samples.
struct Key {
    std::int64_t shape;
    std::int64_t samples;
    double size;
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept
    {
        std::size_t h = std::hash<std::int64_t> {}(k.shape);
        h ^= std::hash<std::int64_t> {}(k.samples) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        // 0.0 and -0.0 compare equal but differ in their bits, so both are hashed as 0.0; equal
        // keys must have equal hashes.
        h ^= std::hash<std::uint64_t> {}(std::bit_cast<std::uint64_t>(k.size == 0.0 ? 0.0 : k.size))
            + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    }
};

struct StoredFragment {
    Fragment fragment;
    // Start of the contour it was computed for.
    nkgeo::Point2d origin;
};

// Turns p about the coordinate origin by a radians. The turned samples are compared with the
// polygon turned by nkgeo::d2::rotate, so both must turn alike.
nkgeo::Point2d rotatePoint(const nkgeo::Point2d& p, double a)
{
    return nkgeo::Point2d(p.x() * std::cos(a) - p.y() * std::sin(a), p.x() * std::sin(a) + p.y() * std::cos(a));
}

// The smallest rectangle around a convex hull, as three consecutive corners.
std::array<nkgeo::Point2d, 3> enclosingRectangle(const std::vector<nkgeo::Point2d>& hull)
{
    // The hull must not be empty. A smallest rectangle has a side along a hull edge, so trying
    // each edge's direction is enough. Zero-length edges have no direction; with no others the
    // result stays one point three times.
    std::array<nkgeo::Point2d, 3> best { hull.front(), hull.front(), hull.front() };
    double bestArea = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < hull.size(); ++k) {
        const nkgeo::Vector2d edge = hull[(k + 1) % hull.size()] - hull[k];
        const double length = nkgeo::norm(edge);
        if (length == 0.0) {
            continue;
        }
        const nkgeo::Vector2d u = edge * (1.0 / length);
        const nkgeo::Vector2d v(-u.y(), u.x());
        double lu = std::numeric_limits<double>::infinity();
        double hu = -lu;
        double lv = lu;
        double hv = -lu;
        for (const nkgeo::Point2d& p : hull) {
            const nkgeo::Vector2d d = p.toVector();
            lu = std::min(lu, nkgeo::dot(d, u));
            hu = std::max(hu, nkgeo::dot(d, u));
            lv = std::min(lv, nkgeo::dot(d, v));
            hv = std::max(hv, nkgeo::dot(d, v));
        }
        const double area = (hu - lu) * (hv - lv);
        if (area < bestArea) {
            bestArea = area;
            const auto at = [&](double a, double b) { return nkgeo::Point2d::fromVector(u * a + v * b); };
            best = { at(lu, lv), at(hu, lv), at(hu, hv) };
        }
    }
    return best;
}

using Chord = Fragmenting::Chord;

// The chords of one grid line at `level`; `axis` 1 for a horizontal line
// (samples compared by y, ordered by x), 0 for a vertical one.
void chordsOfLine(const std::vector<nkgeo::Point2d>& samples, double level, int axis, std::vector<Chord>& out)
{
    const std::size_t n = samples.size();
    const int along = 1 - axis;
    const auto coord = [&](std::size_t i, int c) { return samples[i].entries[static_cast<std::size_t>(c)]; };
    const auto onLine = [&](std::size_t i) { return std::abs(coord(i, axis) - level) < 0.1; };
    // Starting off the line keeps a run from being cut in two where the index wraps from n - 1 to
    // 0. Without such a sample there is no chord.
    std::size_t first = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (!onLine(i)) {
            first = i;
            break;
        }
    }
    if (first == n) {
        return;
    }
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    bool inRun = false;
    std::size_t runStart = 0;
    for (std::size_t step = 1; step <= n; ++step) {
        const std::size_t i = (first + step) % n;
        if (onLine(i)) {
            if (!inRun) {
                inRun = true;
                runStart = i;
            }
        } else if (inRun) {
            inRun = false;
            runs.emplace_back(runStart, (i + n - 1) % n);
        }
    }
    if (inRun) {
        runs.emplace_back(runStart, (first + n - 1) % n);
    }
    std::stable_sort(runs.begin(), runs.end(),
        [&](const auto& a, const auto& b) { return coord(a.first, along) < coord(b.first, along); });
    // A run that starts at or before the end of the run sorted before it is dropped together with
    // that run, and the scan restarts, since this makes new neighbours: with runs from 0 to 5 and
    // from 3 to 8, 3 <= 5 removes both.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
            if (coord(runs[k + 1].first, along) <= coord(runs[k].second, along)) {
                runs.erase(
                    runs.begin() + static_cast<std::ptrdiff_t>(k), runs.begin() + static_cast<std::ptrdiff_t>(k + 2));
                removed = true;
                break;
            }
        }
    }
    // Crossings, taken from left to right, enter and leave the hole in turn. For a square from 0
    // to 10 the first run sets remembered to the sample at 0, and the second adds the chord to the
    // sample at 10.
    bool inside = false;
    std::size_t remembered = 0;
    for (const auto& [a, b] : runs) {
        const bool aLeft = coord(a, along) <= coord(b, along);
        const std::size_t left = aLeft ? a : b;
        const std::size_t right = aLeft ? b : a;
        // The samples next to a run are at least 0.1 off the level. On opposite sides of it the
        // contour passes through the line, on the same side it only touches.
        const bool above1 = coord((a + n - 1) % n, axis) > level;
        const bool above2 = coord((b + 1) % n, axis) > level;
        const bool crossing = above1 != above2;
        const auto chord = [&](std::size_t from, std::size_t to) {
            out.emplace_back(nkgeo::d1::IntervalIndex { static_cast<std::uint32_t>(from) },
                nkgeo::d1::IntervalIndex { static_cast<std::uint32_t>(to) });
        };
        if (crossing && !inside) {
            remembered = right;
            inside = true;
        } else if (crossing) {
            chord(remembered, left);
            inside = false;
        } else if (inside && a != b) {
            // The contour follows the line from inside for several samples: the chord ends at the
            // near side and another starts at the far side. A touch at a single sample splits
            // nothing.
            chord(remembered, left);
            remembered = right;
        }
    }
}

// Pushes chord ends that lie closer than 27 samples apart on the contour away from each other.
void separateChordEnds(std::vector<Chord>& chords, std::size_t n)
{
    constexpr std::int64_t limit = 27;
    const auto nn = static_cast<std::int64_t>(n);
    // Steps forward from u to v on the closed contour. The second remainder is needed as the first
    // may be negative: with n = 100, d(95, 5) is (-90 + 100) % 100 = 10.
    const auto d = [nn](std::int64_t u, std::int64_t v) { return ((v - u) % nn + nn) % nn; };
    const auto get = [](Chord& c, int end) -> nkgeo::d1::IntervalIndex& { return end == 0 ? c.first : c.second; };
    for (std::size_t ai = 0; ai < chords.size(); ++ai) {
        for (std::size_t bi = ai + 1; bi < chords.size(); ++bi) {
            for (const auto& [ea, eb] :
                { std::pair { 0, 0 }, std::pair { 0, 1 }, std::pair { 1, 0 }, std::pair { 1, 1 } }) {
                auto& a = get(chords[ai], ea);
                auto& b = get(chords[bi], eb);
                const auto& otherA = get(chords[ai], 1 - ea);
                const auto& otherB = get(chords[bi], 1 - eb);
                std::int64_t av = a.value();
                std::int64_t bv = b.value();
                // The earlier end moves back, the later forward.
                nkgeo::d1::IntervalIndex* earlier = nullptr;
                nkgeo::d1::IntervalIndex* later = nullptr;
                const nkgeo::d1::IntervalIndex* earlierOther = nullptr;
                const nkgeo::d1::IntervalIndex* laterOther = nullptr;
                std::int64_t gap = 0;
                if (d(av, bv) < limit) {
                    gap = d(av, bv);
                    earlier = &a;
                    later = &b;
                    earlierOther = &otherA;
                    laterOther = &otherB;
                } else if (d(bv, av) < limit) {
                    gap = d(bv, av);
                    earlier = &b;
                    later = &a;
                    earlierOther = &otherB;
                    laterOther = &otherA;
                } else {
                    continue;
                }
                // Each end takes half the missing distance, rounded down: a gap of 7 grows by 10
                // on each side to 27, a gap of 8 by 9 to 26.
                const std::int64_t half = (limit - gap) / 2;
                // An end may not move closer than 27 samples to the other end of its own chord:
                // with half = 10, a span of 40 allows 10, 30 allows 3 and 20 allows 0.
                const auto shift = [&](std::int64_t span) {
                    if (span >= half + limit) {
                        return half;
                    }
                    return span >= limit ? span - limit : std::int64_t { 0 };
                };
                const std::int64_t back = shift(d(earlierOther->value(), earlier->value()));
                const std::int64_t forward = shift(d(later->value(), laterOther->value()));
                *earlier = nkgeo::d1::IntervalIndex { static_cast<std::uint32_t>(
                    ((earlier->value() - back) % nn + nn) % nn) };
                *later = nkgeo::d1::IntervalIndex { static_cast<std::uint32_t>((later->value() + forward) % nn) };
            }
        }
    }
}

} // namespace

// Each mutex guards the member after it. fragmentEffort nests them in the order effort, cut
// length, fragment; code run under one of these locks must not call back into the method that
// holds it, as a std::mutex cannot be locked twice by one thread. The representatives are filled
// in the constructor and then read without a lock.
struct Fragmenting::Caches {
    std::mutex clearanceMutex;
    std::vector<double> clearances;
    std::mutex fragmentMutex;
    std::unordered_map<Key, StoredFragment, KeyHash> fragments;
    std::mutex cutLengthMutex;
    std::unordered_map<Key, double, KeyHash> cutLengths;
    std::mutex effortMutex;
    std::unordered_map<Key, double, KeyHash> efforts;
    // Per translation class its first contour. A class's cached values are
    // always computed on it, so they do not depend on which contour of the
    // class is asked first (nor, with several threads, on which thread wins).
    std::unordered_map<std::int32_t, std::uint32_t> representatives;
};

Fragmenting::Fragmenting(std::shared_ptr<const PartHandler> handler)
    : parts(std::move(handler))
    , m_caches(std::make_unique<Caches>())
{
    if (!parts) {
        throw nkcam::Exception("Fragmenting needs the sheet's part handler.");
    }
    m_caches->clearances.assign(parts->contours.size(), -1.0);
    for (std::uint32_t c = 0; c < parts->translationClass.size(); ++c) {
        m_caches->representatives.emplace(parts->translationClass[c], c);
    }
}

std::uint32_t Fragmenting::representative(std::uint32_t contour) const
{
    return m_caches->representatives.at(parts->translationClass.at(contour));
}

Fragmenting::~Fragmenting() = default;

// The shared bounds check: clearance and isFragmentable call it just for the exception, and later
// unchecked indexing relies on it.
const nkgeo::d2::Polygon& Fragmenting::contourPolygon(std::uint32_t contour) const
{
    if (contour >= parts->contours.size() || contour >= parts->translationClass.size()) {
        throw nkcam::Exception("Contour " + std::to_string(contour) + " is not on the processed sheet.");
    }
    return parts->contours[contour];
}

// The shortest distance to the parent and the siblings over all pairs of segments, with -1 in the
// cache for not computed yet. It is computed without the lock, so two threads may do the same
// work, but they store the same value.
double Fragmenting::clearance(std::uint32_t contour) const
{
    contourPolygon(contour);
    {
        const std::lock_guard lock(m_caches->clearanceMutex);
        if (m_caches->clearances[contour] >= 0.0) {
            return m_caches->clearances[contour];
        }
    }
    if (contour >= parts->parents.size() || !parts->parents[contour]) {
        throw nkcam::Exception("Contour " + std::to_string(contour) + " lies in no other contour.");
    }
    const std::uint32_t parent = parts->parents[contour]->value();
    const auto distance = [&](std::uint32_t other) {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& a : parts->contours[contour].segments) {
            for (const auto& b : parts->contours[other].segments) {
                best = std::min(best, nkgeo::d2::distance(a, b, 1e-4));
            }
        }
        return best;
    };
    double best = distance(parent);
    for (const auto sibling : parts->children[parent]) {
        if (sibling.value() != contour) {
            best = std::min(best, distance(sibling.value()));
        }
    }
    const std::lock_guard lock(m_caches->clearanceMutex);
    m_caches->clearances[contour] = best;
    return best;
}

// The clearance can raise the size above its base, but 16.4 is the ceiling: with a base of 5, a
// clearance of 9 gives 9 and one of 20 gives 16.4.
double Fragmenting::fragmentSize(std::uint32_t contour) const
{
    if (fragmentSizeOverride != 0.0) {
        return fragmentSizeOverride;
    }
    const double base = (fragmentSizeMode == 1 ? fragmentSizeMode1 : fragmentSizeOther) * fragmentSizeScale;
    return std::min(16.4, std::max(base, clearance(contour)));
}

// Returns the largest cell size, then the smallest. With { 0, 0 } the splitting loops of
// computeFragment are not entered.
std::pair<double, double> fragmentCellLimits(const Fragmenting& f)
{
    if (!machineTypeIsClass2(f.machineType) || f.pieceLimitSelector > 1) {
        return { 0.0, 0.0 };
    }
    double smallest = 0.0;
    if (f.nozzleType == "EAV30") {
        smallest = 8.0;
    } else if (f.nozzleType == "EAU100") {
        smallest = 6.6095;
    } else {
        return { 0.0, 0.0 };
    }
    const double s = f.pieceLimitA + f.pieceLimitB;
    // The side of a square with diagonal s, but at least 6: s = 10 gives about 7.07. Both branches
    // meet at 6 where s * s is 72.
    const double largest = s * s < 72.0 ? 6.0 : std::sqrt(s * s * 0.5);
    return { largest, smallest };
}

Fragment Fragmenting::computeFragment(std::uint32_t contour, double size) const
{
    const nkgeo::d2::Polygon& p = contourPolygon(contour);
    if (!std::isfinite(size) || size <= 0.0) {
        throw nkcam::Exception("A fragment size must be a positive length, not " + std::to_string(size));
    }
    const auto& line = p.polyline();
    const std::vector<nkgeo::Point2d> hull = nkgeo::convexHull(std::vector<nkgeo::Point2d>(line.begin(), line.end()));
    if (hull.size() < 2) {
        throw nkcam::Exception("Contour " + std::to_string(contour) + " has no extent to fragment.");
    }
    const auto [p0, p1, p2] = enclosingRectangle(hull);
    const double l12 = nkgeo::dot(p1 - p2, p1 - p2);
    const double l01 = nkgeo::dot(p0 - p1, p0 - p1);
    // Turns the longer side, or the second if both are equal, parallel to the x axis. A side from
    // (0, 0) to (0, 10) gives atan2(10, 0), a quarter turn, and ends up as (-10, 0).
    const double angle
        = l12 < l01 ? std::atan2(p1.y() - p0.y(), p0.x() - p1.x()) : std::atan2(p2.y() - p1.y(), p1.x() - p2.x());

    const nkgeo::d2::Polygon rotated = nkgeo::d2::rotate(angle, p);
    // The samples of p are turned one by one, so index k in rs still names sample k of p; the
    // chords hold such indices.
    const auto& samples = p.boundarySamples().points;
    std::vector<nkgeo::Point2d> rs;
    rs.reserve(samples.size());
    for (std::uint32_t k = 0; k < samples.size(); ++k) {
        rs.push_back(rotatePoint(samples[nkgeo::d1::IntervalIndex { k }], angle));
    }
    const nkgeo::Box2d box = rotated.boundingBox();
    const double xl = box.lower.x();
    const double yl = box.lower.y();
    const double xu = box.upper.x();
    const double yu = box.upper.y();
    const double width = xu - xl;
    // The longest vertical extent met by the probes, not the height of the box. A width of 6 is
    // probed every 1.5, one of 10 every 2.
    double height = 0.0;
    const double step = width < 8.0 ? width / 4.0 : 2.0;
    for (double x = xl; x <= xu; x += step) {
        const nkgeo::d2::Segment probe(nkgeo::Point2d(x, yl - 0.01), nkgeo::Point2d(x, yu + 0.01));
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (const auto& s : rotated.segments) {
            const auto meet = nkgeo::d2::intersections(probe, s, 1e-4);
            for (const auto& q : { meet.first, meet.second }) {
                if (q) {
                    lo = std::min(lo, q->y());
                    hi = std::max(hi, q->y());
                }
            }
        }
        if (hi >= lo) {
            height = std::max(height, hi - lo);
        }
        // With no width the step is 0 and x would never pass xu.
        if (step <= 0.0) {
            break;
        }
    }

    const auto [pmax, pmin] = fragmentCellLimits(*this);
    // A grid of a million lines is no fragmenting any more; the bound also
    // keeps the line counts inside the integer range.
    constexpr double maxLines = 1e6;
    if ((width + 0.01) / size > maxLines || (height + 0.01) / size > maxLines) {
        throw nkcam::Exception("A fragment size of " + std::to_string(size) + " is too small for contour "
            + std::to_string(contour) + ".");
    }
    // i and j count grid lines, which make one cell more: a width of 20 and a size of 6 give 3
    // lines and 4 cells of 5. The 0.01 keeps the line of an extent that rounding left just short
    // of the size.
    auto i = static_cast<std::int64_t>((width + 0.01) / size);
    auto j = static_cast<std::int64_t>((height + 0.01) / size);
    double pieceW = 0;
    double pieceH = 0;
    double divW = 1;
    double divH = 1;
    if (i != 0) {
        pieceW = width / static_cast<double>(i + 1);
        pieceH = height / static_cast<double>(j + 1);
        divW = static_cast<double>(i + 1);
        divH = static_cast<double>(j + 1);
    } else if (j != 0) {
        pieceW = width;
        pieceH = height / static_cast<double>(j + 1);
        divH = static_cast<double>(j + 1);
    } else if (height > width) {
        j = 1;
        pieceW = width;
        pieceH = height / 2;
        divH = 2;
    } else {
        // Neither extent reaches the size, so one line halves the longer: 6 by 4 with a size of 10
        // becomes two cells of 3 by 4.
        i = 1;
        pieceW = width / 2;
        pieceH = height;
        divW = 2;
    }
    // A piece below the smallest size makes both directions split until no cell exceeds the
    // largest. For 30 by 7, a size of 10 and limits of 6 and 8, i goes from 3 to 4 and j from 0 to
    // 1. The loops end because a smallest size above 0 comes with a largest of at least 6.
    if (pmin > pieceW || pmin > pieceH) {
        while (width / static_cast<double>(i + 1) > pmax) {
            ++i;
        }
        while (height / static_cast<double>(j + 1) > pmax) {
            ++j;
        }
        divW = static_cast<double>(i + 1);
        divH = static_cast<double>(j + 1);
    }
    const double cw = (width + 0.01) / divW;
    const double ch = (height + 0.01) / divH;

    std::vector<Chord> horizontal;
    std::vector<Chord> vertical;
    for (std::int64_t k = 0; k < j; ++k) {
        chordsOfLine(
            rs, yl + (height - static_cast<double>(j - 1) * ch) / 2 + static_cast<double>(k) * ch, 1, horizontal);
    }
    for (std::int64_t k = 0; k < i; ++k) {
        chordsOfLine(rs, xl + (width - static_cast<double>(i - 1) * cw) / 2 + static_cast<double>(k) * cw, 0, vertical);
    }
    separateChordEnds(horizontal, rs.size());
    separateChordEnds(vertical, rs.size());
    return convertPointPairsToFragment(contour, rotated, rs, angle, horizontal, vertical, cw, ch);
}

Fragment Fragmenting::fragment(std::uint32_t contour) const
{
    const nkgeo::d2::Polygon& p = contourPolygon(contour);
    const double size = fragmentSize(contour);
    const Key key { parts->translationClass[contour], static_cast<std::int64_t>(p.boundarySamples().points.size()),
        size };
    const nkgeo::Point2d origin = p.segments.front().from;
    // Held during the computation, so other threads wait instead of repeating it.
    const std::lock_guard lock(m_caches->fragmentMutex);
    auto it = m_caches->fragments.find(key);
    if (it == m_caches->fragments.end()) {
        const std::uint32_t first = representative(contour);
        it = m_caches->fragments
                 .emplace(
                     key, StoredFragment { computeFragment(first, size), contourPolygon(first).segments.front().from })
                 .first;
    }
    Fragment result = it->second.fragment;
    result.contour = contour;
    // The copies of a class differ by a translation, so the shift between the starts of their
    // first segments moves the whole copy; the cached fragment stays in place. A new member of
    // Fragment that holds positions must be moved here too.
    const nkgeo::Vector2d v = origin - it->second.origin;
    if (v.x() != 0.0 || v.y() != 0.0) {
        const auto move = [&](std::vector<nkgeo::d2::Path>& paths) {
            for (auto& path : paths) {
                path = nkgeo::d2::translate(v, path);
            }
        };
        move(result.cuts);
        move(result.halfCuts);
        for (auto& points : result.cutPoints) {
            for (auto& q : points) {
                q += v;
            }
        }
    }
    return result;
}

double Fragmenting::fragmentCutLength(std::uint32_t contour) const
{
    const Key key { parts->translationClass.at(contour), 0, fragmentSize(contour) };
    const std::lock_guard lock(m_caches->cutLengthMutex);
    if (const auto it = m_caches->cutLengths.find(key); it != m_caches->cutLengths.end()) {
        return it->second;
    }
    double sum = 0.0;
    for (const auto& path : fragment(representative(contour)).cuts) {
        for (const auto& s : path) {
            sum += s.length;
        }
    }
    m_caches->cutLengths.emplace(key, sum);
    return sum;
}

bool Fragmenting::isFragmentable(std::uint32_t contour) const
{
    contourPolygon(contour);
    if (parts->assignedKinds.at(contour) != 0 || !parts->insideLists.at(contour).empty()) {
        return false;
    }
    // A limit of 0 means none and saves computing the cut length here.
    return maxFragmentCutLength == 0.0 || fragmentCutLength(contour) <= maxFragmentCutLength;
}

double Fragmenting::fragmentEffort(std::uint32_t contour) const
{
    const Key key { parts->translationClass.at(contour), 0, fragmentSize(contour) };
    const std::lock_guard lock(m_caches->effortMutex);
    if (const auto it = m_caches->efforts.find(key); it != m_caches->efforts.end()) {
        return it->second;
    }
    contour = representative(contour);
    // The length is scaled by up to three factors: 100 with all of them gives 100 * 0.6 * 6 * 1.8
    // = 648. Contours past the end of contourIntervals or contourData skip that factor.
    double e = fragmentCutLength(contour);
    if (contour < parts->contourIntervals.size() && !parts->contourIntervals[contour].empty()) {
        e *= 0.6;
    }
    if (contour < parts->contourData.size() && parts->contourData[contour].orientationCode != 0) {
        e *= 6.0;
    }
    const auto& segs = parts->contours[contour].segments;
    if (std::any_of(segs.begin(), segs.end(), [](const auto& s) { return s.isArc(); })) {
        e *= 1.8;
    }
    m_caches->efforts.emplace(key, e);
    return e;
}

} // namespace nkcam::manufacturer::trumpf::laser
