/*
 * Rewrites finished programs: mergeMovements joins neighbouring movements, trimCutContours removes
 * the overlap at the end of cuts, and removeInitialPositioning takes out the first travel move and
 * shifts what follows the switch-on. The first two build a new item list and swap it into the
 * program they are given, while the last leaves its argument alone and returns a copy. Items other
 * than movements keep their relative order in all three.
 */
#include <nkgeo/d2/pathedit.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentnear.h>

#include <nkcam/manufacturer/trumpf/laser/programtransform.h>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// Shared by joining and overlap removal, so both judge closeness by the same measure.
constexpr double tolerance = 0.01;

// Everything but the segment stays at its default, so callers must set again whatever flags they
// want to keep.
Movement newMovement(const nkgeo::d2::Segment& segment)
{
    Movement m;
    m.segment = segment;
    return m;
}

void appendSegments(std::vector<ProgramItem>& out, const nkgeo::d2::Path& segments)
{
    for (const nkgeo::d2::Segment& s : segments) {
        out.emplace_back(newMovement(s));
    }
}

} // namespace

// One pass that compares each item with the last one already written. Since a joined movement
// becomes that last one, a whole run collapses: three movements that can be joined in turn become
// one, and the result is 2.
int mergeMovements(SheetProgram& program)
{
    std::vector<ProgramItem> out;
    out.reserve(program.items.size());
    int merges = 0;
    for (ProgramItem& item : program.items) {
        auto* last = out.empty() ? nullptr : std::get_if<Movement>(&out.back());
        const auto* move = std::get_if<Movement>(&item);
        // True when the last written movement directly follows a LaserCorrection. That movement is
        // kept as a separate item, and joining can start again with the one after it.
        const bool afterCorrection = out.size() >= 2 && std::holds_alternative<LaserCorrection>(out[out.size() - 2]);
        // A micro-joint belongs to the end of its movement, so a last movement that has one must
        // not be extended, or the joint would move. Nearly equal segments are left as two
        // movements.
        if (last != nullptr && move != nullptr && !afterCorrection && last->microjoint == 0
            && last->laserSuppressed == move->laserSuppressed
            && !nkgeo::d2::isAlmostEqual(last->segment, move->segment, tolerance)
            && nkgeo::d2::canJoin(last->segment, move->segment, tolerance)) {
            Movement joined = newMovement(nkgeo::d2::merged(last->segment, move->segment));
            joined.laserSuppressed = last->laserSuppressed;
            // The joined movement ends where the second one ended, so it takes the second one's
            // micro-joint.
            joined.microjoint = move->microjoint;
            out.back() = std::move(joined);
            ++merges;
            continue;
        }
        out.push_back(std::move(item));
    }
    program.items.swap(out);
    return merges;
}

// Copies items until a LaserOn, then gathers the cutting segments in a buffer until something
// forces them out. What forces them out decides whether the end overlap is removed. For LaserOn,
// A, B, LaserOff, the trimmed form of A and B is written before the LaserOff.
void trimCutContours(SheetProgram& program)
{
    std::vector<ProgramItem> out;
    out.reserve(program.items.size());
    nkgeo::d2::Path buffer;
    bool collecting = false;
    std::int32_t mode = 0;
    for (const ProgramItem& item : program.items) {
        if (!collecting) {
            if (const auto* on = std::get_if<LaserOn>(&item)) {
                collecting = true;
                mode = on->value3;
            }
            out.push_back(item);
            continue;
        }
        const auto* move = std::get_if<Movement>(&item);
        if (move != nullptr && !move->laserSuppressed) {
            buffer.push_back(move->segment);
            // A micro-joint closes the run gathered so far, which is trimmed on its own; the next
            // run starts with an empty buffer.
            if (move->microjoint != 0) {
                const nkgeo::d2::Path trimmed = nkgeo::d2::removeEndOverlap(buffer, tolerance);
                appendSegments(out, trimmed);
                // With nothing left after trimming, the last item in out may not be a movement,
                // and std::get would throw.
                if (!trimmed.empty()) {
                    std::get<Movement>(out.back()).microjoint = move->microjoint;
                }
                buffer.clear();
            }
        } else if (std::holds_alternative<LaserOff>(item)) {
            // In these three modes the overlap at the end of the cut is kept.
            if (mode == 400 || mode == 500 || mode == 600) {
                appendSegments(out, buffer);
            } else {
                appendSegments(out, nkgeo::d2::removeEndOverlap(buffer, tolerance));
            }
            buffer.clear();
            collecting = false;
            mode = 0;
            out.push_back(item);
        } else {
            // Any other item, a laser-suppressed movement included, first flushes the buffer
            // untrimmed so that the order of the program is kept. Collecting goes on afterwards.
            appendSegments(out, buffer);
            buffer.clear();
            out.push_back(item);
        }
    }
    // A program that ends without a LaserOff still has its last segments here; without this step
    // they would be lost.
    if (!buffer.empty()) {
        appendSegments(out, nkgeo::d2::removeEndOverlap(buffer, tolerance));
    }
    program.items.swap(out);
}

// Drops the first movement before the first switch-on and shifts the later movements back by its
// length. With a positioning move from (0, 0) to (10, 5), a cut starting at (10, 5) then starts at
// (0, 0), and startOffset is (10, 5).
RemovedPositioning removeInitialPositioning(const SheetProgram& program)
{
    const std::vector<ProgramItem>& items = program.items;
    // Stays at the item count when nothing switches the laser on, so the whole program is then
    // searched for a movement.
    std::size_t laserOn = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::holds_alternative<LaserOn>(items[i]) || std::holds_alternative<LaserMachiningOn>(items[i])) {
            laserOn = i;
            break;
        }
    }
    std::size_t first = laserOn;
    for (std::size_t i = 0; i < laserOn; ++i) {
        if (std::holds_alternative<Movement>(items[i])) {
            first = i;
            break;
        }
    }
    if (first == laserOn) {
        return { program, {} };
    }
    const nkgeo::d2::Segment& positioning = std::get<Movement>(items[first]).segment;
    // A move of exactly zero length shifts nothing, so the program is returned unchanged with a
    // defaulted offset, as when no movement is found.
    if (positioning.from == positioning.to) {
        return { program, {} };
    }
    const nkgeo::Vector2d d = positioning.to - positioning.from;
    const nkgeo::Vector2d back { -d[0], -d[1] };
    RemovedPositioning result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == first) {
            continue;
        }
        ProgramItem item = items[i];
        // Movements before the switch-on keep their coordinates; only those from it onwards are
        // shifted.
        if (i >= laserOn) {
            if (auto* move = std::get_if<Movement>(&item)) {
                move->segment = nkgeo::d2::translate(back, move->segment);
            }
        }
        result.shiftedProgram.items.push_back(std::move(item));
    }
    result.startOffset = d;
    return result;
}

} // namespace nkcam::manufacturer::trumpf::laser
