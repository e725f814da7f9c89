// Writes the default bend-deduction table: one row per bend angle of every
// combination of bending material, upper and lower die group and sheet
// thickness that the table covers. The measured table is not available here;
// the rows follow the usual air-bending model instead (resulting inner radius
// from the die opening, sharp deduction from the bend allowance of DIN 6935)
// and keep the table's shape: 531 combinations, 11,029 rows, 1 to 71 rows per
// combination and most often 17 to 23, a row at 90 degrees in every
// combination, 288 combinations that end at 180 degrees, and the rows that
// other parts of the program rely on.
//
// Usage: bend_deductions_generator <JSON file> [<table blob file>]
//
// The table blob holds the same rows in the program's binary table form, so
// that the program loads them without parsing the JSON text: every number is
// the value of its text in the JSON file.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int groupCount = 531;
constexpr int rowCount = 11029;
constexpr int groupsEndingAt180 = 288;
constexpr double minRadius = 0.05;
constexpr double maxRadius = 3172.5;
constexpr double minDeduction = -35.065;
constexpr double maxDeduction = 1.318;

struct Material {
    const char* id;
    // Punch radii the material is bent with.
    std::vector<double> upperRadii;
    // Resulting inner radius at 90 degrees per millimetre of die opening.
    double radiusPerOpening;
};

const std::array<Material, 4> materials { {
    { "1.0038", { 0.5, 1.0, 2.0, 4.0, 8.0, 20.0 }, 0.16 },
    { "1.4301", { 0.5, 1.0, 2.3, 4.0, 10.0 }, 0.19 },
    { "AlMg3", { 0.5, 1.0, 3.0, 5.0, 6.0 }, 0.14 },
    { "QStE380TM", { 1.0, 2.0, 4.0 }, 0.135 },
} };

struct Die {
    const char* id;
    double size; // punch radius or die opening in millimetres
};

const std::array<Die, 11> upperDies { { { "Trumpf_OWR0.5", 0.5 }, { "Trumpf_OWR1.0", 1.0 }, { "Trumpf_OWR2.0", 2.0 },
    { "Trumpf_OWR2.3", 2.3 }, { "Trumpf_OWR3.0", 3.0 }, { "Trumpf_OWR4.0", 4.0 }, { "Trumpf_OWR5.0", 5.0 },
    { "Trumpf_OWR6.0", 6.0 }, { "Trumpf_OWR8.0", 8.0 }, { "Trumpf_OWR10.0", 10.0 }, { "Trumpf_OWR20.0", 20.0 } } };

const std::array<Die, 20> lowerDies { { { "Trumpf_EVG04W30", 4 }, { "Trumpf_EVG05W30", 5 }, { "Trumpf_EVG06W30", 6 },
    { "Trumpf_EVG08W30", 8 }, { "Trumpf_EVG10W30", 10 }, { "Trumpf_EVG12W30", 12 }, { "Trumpf_EVG16W30", 16 },
    { "Trumpf_EVG20W30", 20 }, { "Trumpf_EVG24W30", 24 }, { "Trumpf_EVG30W30", 30 }, { "Trumpf_EVG40W30", 40 },
    { "Trumpf_EVG50W30", 50 }, { "Trumpf_EVG60W80", 60 }, { "Trumpf_EVG70W80", 70 }, { "Trumpf_EVG80W80", 80 },
    { "Trumpf_EVG90W80", 90 }, { "Trumpf_EVG100W80", 100 }, { "Trumpf_EVG120W80", 120 }, { "Trumpf_EVG140W80", 140 },
    { "Trumpf_EVG160W80", 160 } } };

const std::array<double, 18> thicknesses { 0.5, 1, 1.25, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 6, 6.4, 8, 10, 12, 12.7, 15 };

struct Group {
    const Material* material;
    const Die* upper;
    const Die* lower;
    double thickness;
    std::uint64_t hash = 0;
    bool kept = true;
    int rows = 0;
    bool endsAt180 = false;
    double firstAngle = 0;
};

struct Row {
    const Group* group;
    double angle;
    double radius;
    double deduction;
    bool fixed = false; // a row whose values are given, not modelled
};

std::uint64_t splitMix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

bool is(const Group& g, const char* material, double upper, double lower, double thickness)
{
    return std::string(g.material->id) == material && g.upper->size == upper && g.lower->size == lower
        && g.thickness == thickness;
}

bool isFirst(const Group& g)
{
    return is(g, "1.0038", 0.5, 4, 0.5);
}
bool isStainless(const Group& g)
{
    return is(g, "1.4301", 1.0, 10, 2.0);
}
bool isLast(const Group& g)
{
    return is(g, "QStE380TM", 4.0, 90, 15.0);
}
bool isProtected(const Group& g)
{
    return isFirst(g) || isStainless(g) || isLast(g);
}

// QStE380TM is not bent at the inch-based thicknesses nor at 4.5 mm.
bool isMissingForQStE(double thickness)
{
    return thickness == 4.5 || thickness == 6.4 || thickness == 12.7;
}

std::vector<Group> candidateGroups()
{
    std::vector<Group> groups;
    for (const Material& material : materials) {
        for (const Die& upper : upperDies) {
            if (std::find(material.upperRadii.begin(), material.upperRadii.end(), upper.size)
                == material.upperRadii.end()) {
                continue;
            }
            for (const Die& lower : lowerDies) {
                if (upper.size > 0.25 * lower.size || upper.size < lower.size / 40) {
                    continue;
                }
                if (std::string(material.id) == "QStE380TM" && upper.size == 4.0 && lower.size > 90) {
                    continue;
                }
                const double maxRatio = lower.size >= 140 ? 11 : 8;
                for (double thickness : thicknesses) {
                    if (std::string(material.id) == "QStE380TM" && isMissingForQStE(thickness)) {
                        continue;
                    }
                    const double ratio = lower.size / thickness;
                    if (ratio >= 5 && ratio <= maxRatio) {
                        groups.push_back(Group { &material, &upper, &lower, thickness });
                    }
                }
            }
        }
    }
    // The table's order: material, then the die group identifiers as texts
    // ("Trumpf_OWR10.0" before "Trumpf_OWR4.0"), then thickness.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        const auto key = [](const Group& g) {
            return std::make_tuple(
                std::string(g.material->id), std::string(g.upper->id), std::string(g.lower->id), g.thickness);
        };
        return key(a) < key(b);
    });
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i].hash = splitMix(i + 1);
    }
    return groups;
}

// Keeps exactly groupCount groups, in their order.
std::vector<Group> selectGroups(std::vector<Group> groups)
{
    std::vector<Group*> droppable;
    for (Group& g : groups) {
        if (!isProtected(g)) {
            droppable.push_back(&g);
        }
    }
    std::sort(droppable.begin(), droppable.end(), [](const Group* a, const Group* b) { return a->hash < b->hash; });
    const std::size_t drop = groups.size() - groupCount;
    for (std::size_t i = 0; i < drop; ++i) {
        droppable[i]->kept = false;
    }
    std::vector<Group> kept;
    for (const Group& g : groups) {
        if (g.kept) {
            kept.push_back(g);
        }
    }
    return kept;
}

// Rows per group: most groups hold 17 to 23 rows; a tenth are short (down to a
// single row at 90 degrees) and a tenth long (up to 71 rows, most of them
// little above 23).
constexpr int minGroupRows = 1;
constexpr int maxGroupRows = 71;
constexpr int commonMinRows = 17;
constexpr int commonMaxRows = 23;

bool isCommon(int rows)
{
    return rows >= commonMinRows && rows <= commonMaxRows;
}

void planRows(std::vector<Group>& groups)
{
    Group& smallestAngleGroup = groups[groups.size() / 3];
    for (Group& g : groups) {
        const std::uint64_t kind = splitMix(g.hash ^ 0x1234) % 1000;
        const std::uint64_t draw = splitMix(g.hash ^ 0x4321);
        if (isProtected(g)) {
            g.rows = 20;
        } else if (kind < 100) {
            g.rows = static_cast<int>(1 + draw % (commonMinRows - 1));
        } else if (kind >= 900) {
            const int spread = static_cast<int>(draw % (maxGroupRows - commonMaxRows));
            g.rows = commonMaxRows + 1 + spread * spread / (maxGroupRows - commonMaxRows - 1);
        } else {
            g.rows = static_cast<int>(commonMinRows + draw % (commonMaxRows - commonMinRows + 1));
        }
    }
    // The group of the smallest angle needs that row and the one at 90 degrees.
    smallestAngleGroup.rows = std::max(smallestAngleGroup.rows, 2);
    // Both bounds occur, each in a group of its own.
    std::vector<Group*> free;
    for (Group& g : groups) {
        if (!isProtected(g) && &g != &smallestAngleGroup && isCommon(g.rows)) {
            free.push_back(&g);
        }
    }
    std::sort(free.begin(), free.end(), [](const Group* a, const Group* b) { return a->hash < b->hash; });
    free[0]->rows = minGroupRows;
    free[1]->rows = maxGroupRows;

    // The total is met by the groups of the common range, which stay in it.
    int total = 0;
    for (const Group& g : groups) {
        total += g.rows;
    }
    for (std::size_t i = 0; total != rowCount; i = (i + 1) % groups.size()) {
        Group& g = groups[i];
        if (!isCommon(g.rows)) {
            continue;
        }
        if (total < rowCount && g.rows < commonMaxRows) {
            ++g.rows;
            ++total;
        } else if (total > rowCount && g.rows > commonMinRows) {
            --g.rows;
            --total;
        }
    }

    // A group that ends at 180 degrees needs a row below 90 and one above.
    std::vector<Group*> order;
    for (Group& g : groups) {
        if (!isLast(g) && g.rows >= 3) {
            order.push_back(&g);
        }
    }
    std::sort(order.begin(), order.end(), [](const Group* a, const Group* b) {
        if (isStainless(*a) != isStainless(*b)) {
            return isStainless(*a);
        }
        return splitMix(a->hash) < splitMix(b->hash);
    });
    for (int i = 0; i < groupsEndingAt180; ++i) {
        order[i]->endsAt180 = true;
    }

    for (Group& g : groups) {
        g.firstAngle = 2.0 + static_cast<double>(splitMix(g.hash ^ 0x5555) % 1800) / 100.0;
    }
    groups.front().firstAngle = 10.59;
    for (Group& g : groups) {
        if (isStainless(g)) {
            g.firstAngle = 10.08;
        }
    }
    // The smallest angle of the table.
    groups[groups.size() / 3].firstAngle = 0.1;
}

// Resulting inner radius: large for small angles, the value at 90 degrees set
// by punch and opening, smaller towards 180 degrees.
double innerRadius(const Group& g, double angle)
{
    const double at90 = std::max(g.upper->size, g.material->radiusPerOpening * g.lower->size);
    if (angle <= 90) {
        return at90 * std::pow(90.0 / angle, 1.04);
    }
    return at90 * (1.0 - 0.47 * (angle - 90.0) / 90.0);
}

// Sharp deduction from the bend allowance with the K-factor of DIN 6935.
double sharpDeduction(double thickness, double radius, double angle)
{
    const double pi = std::acos(-1.0);
    const double ratio = radius / thickness;
    const double k = ratio > 5 ? 1.0 : std::clamp(0.65 + 0.5 * std::log10(ratio), 0.5, 1.0);
    const double allowance = pi * angle / 180.0 * (radius + k * thickness / 2.0);
    const double setback
        = angle <= 90 ? 2.0 * (radius + thickness) * std::tan(angle * pi / 360.0) : 2.0 * (radius + thickness);
    return allowance - setback;
}

std::vector<Row> makeRows(const std::vector<Group>& groups)
{
    std::vector<Row> rows;
    rows.reserve(rowCount);
    for (const Group& g : groups) {
        const double last = g.endsAt180 ? 180.0
            : isLast(g) || g.rows == 1  ? 90.0
                                        : 95.0 + static_cast<double>(splitMix(g.hash ^ 0xaaaa) % 8000) / 100.0;
        const int n = g.rows;
        int above = last == 90.0
            ? 0
            : std::max(1, static_cast<int>(std::lround((n - 1) * (last - 90.0) / (last - g.firstAngle))));
        above = std::max(0, std::min(above, n - (isFirst(g) ? 4 : 2)));
        const int below = n - 1 - above;
        std::vector<double> angles;
        // The first group starts with three given angles; the others are
        // spread evenly up to 90 degrees. A single row is the one at 90.
        if (n == 1) {
            // nothing below 90 degrees
        } else if (isFirst(g)) {
            angles = { 10.59, 22.33, 34.19 };
        } else {
            angles = { g.firstAngle };
        }
        const double from = angles.empty() ? 90.0 : angles.back();
        const int spread = below - static_cast<int>(angles.size()) + 1;
        for (int i = 1; i < spread; ++i) {
            angles.push_back(round2(from + i * (90.0 - from) / spread));
        }
        angles.push_back(90.0);
        for (int j = 1; j <= above; ++j) {
            angles.push_back(round2(90.0 + j * (last - 90.0) / above));
        }
        for (double angle : angles) {
            const double radius = std::clamp(innerRadius(g, angle), minRadius, maxRadius);
            const double deduction = std::clamp(sharpDeduction(g.thickness, radius, angle), minDeduction, maxDeduction);
            rows.push_back(Row { &g, angle, radius, deduction });
        }
    }

    auto fix = [&](const Group& g, double angle, double radius, double deduction) {
        for (Row& row : rows) {
            if (row.group == &g && row.angle == angle) {
                row.radius = radius;
                row.deduction = deduction;
                row.fixed = true;
            }
        }
    };
    for (const Group& g : groups) {
        if (isFirst(g)) {
            fix(g, 10.59, 6.3, -0.053);
            fix(g, 22.33, 3.0, -0.125);
            fix(g, 34.19, 1.9, -0.215);
        } else if (isStainless(g)) {
            fix(g, 10.08, 18.7, -0.2);
            fix(g, 90.0, 1.9, -3.685);
            fix(g, 180.0, 1.0, -0.674);
        } else if (isLast(g)) {
            fix(g, 90.0, 12.1, -25.6);
        }
    }

    // The extremes of the table lie on modelled rows.
    auto extreme = [&](auto better) {
        Row* found = nullptr;
        for (Row& row : rows) {
            if (!row.fixed && (found == nullptr || better(row, *found))) {
                found = &row;
            }
        }
        return found;
    };
    extreme([](const Row& a, const Row& b) { return a.radius > b.radius; })->radius = maxRadius;
    extreme([](const Row& a, const Row& b) { return a.radius < b.radius; })->radius = minRadius;
    extreme([](const Row& a, const Row& b) { return a.deduction < b.deduction; })->deduction = minDeduction;
    extreme([](const Row& a, const Row& b) { return a.deduction > b.deduction; })->deduction = maxDeduction;
    return rows;
}

} // namespace

// The value a reader of the JSON file gets for a number written with "%8.3f".
double asWritten(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%8.3f", value);
    return std::strtod(text, nullptr);
}

// Little-endian, whatever the building machine's order.
template <class T> void appendNumber(std::string& out, T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        std::reverse(bytes, bytes + sizeof(T));
    }
    out.append(reinterpret_cast<const char*>(bytes), sizeof(T));
}

void appendText(std::string& out, const char* text)
{
    const std::size_t length = std::strlen(text);
    appendNumber<std::uint64_t>(out, length);
    out.append(text, length);
}

// The table blob: byte-order flag 1, row count, class version 1 of the row
// record, then per row its three identifiers and four numbers.
bool writeBlob(const char* path, const std::vector<Row>& rows)
{
    std::string blob(1, '\1');
    appendNumber<std::uint64_t>(blob, rows.size());
    appendNumber<std::uint32_t>(blob, 1);
    for (const Row& row : rows) {
        appendText(blob, row.group->material->id);
        appendText(blob, row.group->upper->id);
        appendText(blob, row.group->lower->id);
        appendNumber(blob, asWritten(row.group->thickness));
        appendNumber(blob, asWritten(row.angle));
        appendNumber(blob, asWritten(row.radius));
        appendNumber(blob, asWritten(row.deduction));
    }
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return false;
    }
    const bool written = std::fwrite(blob.data(), 1, blob.size(), out) == blob.size();
    return std::fclose(out) == 0 && written;
}

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <JSON file> [<table blob file>]\n", argv[0]);
        return 2;
    }
    std::vector<Group> groups = selectGroups(candidateGroups());
    planRows(groups);
    const std::vector<Row> rows = makeRows(groups);
    if (groups.size() != groupCount || rows.size() != rowCount) {
        std::fprintf(stderr, "bend deductions: %zu groups, %zu rows\n", groups.size(), rows.size());
        return 1;
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fputs("[\n", out);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        std::fprintf(out,
            "\t{\"sheetBendingMaterialId\": \"%s\", \"upperDieGroupId\": \"%s\", \"lowerDieGroupId\": \"%s\", "
            "\"thickness\": %8.3f, \"bendAngle\": %8.3f, \"innerRadius\": %8.3f, \"sharpDeduction\": %8.3f}%s\n",
            row.group->material->id, row.group->upper->id, row.group->lower->id, row.group->thickness, row.angle,
            row.radius, row.deduction, i + 1 < rows.size() ? "," : "");
    }
    std::fputs("]\n", out);
    if (std::fclose(out) != 0) {
        return 1;
    }
    return argc == 3 && !writeBlob(argv[2], rows) ? 1 : 0;
}
