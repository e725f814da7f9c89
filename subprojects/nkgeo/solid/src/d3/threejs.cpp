/*
 * Writes a body's mesh as JSON text for three.js. The small writers append to one growing string
 * and put a comma after each item, and closeList swaps the last comma for the closing bracket.
 * Vertices, normals and colours go out in index order, because the faces and edges lists refer to
 * them by position. The functions that return a single number, triple or list share these writers
 * with the full export, so the text is the same in both.
 */
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/d3/threejs.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace nkgeo::d3 {

namespace {

template <class Int> void appendInt(std::string& out, Int value)
{
    // 24 characters hold any 64-bit integer, sign included (at most 20), so the result of to_chars
    // needs no error check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, end);
}

// Appends the number without building a string of its own: lists of millions
// of coordinates are written in one growing buffer.
void appendNumber(std::string& out, double x)
{
    // JSON has no spelling for NaN or infinity, so such a value is written as zero.
    if (!std::isfinite(x)) {
        out += "0.0";
        return;
    }
    const double a = std::fabs(x);
    double whole = 0.0;
    const double fraction = std::modf(a, &whole);
    // Rounds the magnitude to hundredths, halves upwards. The result can reach 100, which must
    // carry into the whole part: 2.996 gives floor(99.6 + 0.5) = 100, so it is written as 3.0.
    double d = std::floor(fraction * 100.0 + 0.5);
    if (d >= 100.0) {
        d -= 100.0;
        whole += 1.0;
    }
    const auto digits = static_cast<int>(d);
    // A value that rounds to zero gets no sign: -0.004 is written as 0.0, not -0.0.
    if (x < 0.0 && !(whole == 0.0 && digits == 0)) {
        out += '-';
    }
    // The limit is 2^63. Casting a larger double to a 64-bit integer would be undefined.
    if (whole < 9223372036854775808.0) {
        appendInt(out, static_cast<std::int64_t>(whole));
    } else {
        // Beyond 64 bits: the exact digits of the stored value, still without exponent.
        char text[320];
        const auto end = std::to_chars(text, text + sizeof(text), whole, std::chars_format::fixed, 0).ptr;
        out.append(text, end);
    }
    out += '.';
    // At least one decimal is written and a trailing zero is dropped: 2 becomes 2.0, 1.5 (digits
    // 50) becomes 1.5, and 1.05 (digits 5) becomes 1.05.
    if (digits == 0) {
        out += '0';
    } else if (digits % 10 == 0) {
        out += static_cast<char>('0' + digits / 10);
    } else {
        out += static_cast<char>('0' + digits / 10);
        out += static_cast<char>('0' + digits % 10);
    }
}

void appendTriple(std::string& out, double x, double y, double z)
{
    appendNumber(out, x);
    out += ',';
    appendNumber(out, y);
    out += ',';
    appendNumber(out, z);
    out += ',';
}

void closeList(std::string& list)
{
    // Only commas and spaces are trimmed, so an empty list keeps its opening bracket and ends as
    // [].
    trimTrailingSeparators(list);
    list += ']';
}

void appendFaces(std::string& out, const PolyBrep& mesh)
{
    out += '[';
    for (std::size_t i = 0; i < mesh.polyTriangles.size(); ++i) {
        const PolyTriangle& t = mesh.polyTriangles[i];
        // Each triangle takes eight numbers: 96, three vertex indices, three normal indices and
        // the index of its face, which is also the position of its colour in the colours list.
        out += "96,";
        for (const auto v : t.polyVertexDescriptorTriangle) {
            appendInt(out, v.value());
            out += ',';
        }
        for (const auto n : t.polyNormalDescriptorTriangle) {
            appendInt(out, n.value());
            out += ',';
        }
        appendInt(out, mesh.polyTriangleDescriptorToFaceDescriptor[i].value());
        out += ',';
    }
    closeList(out);
}

void appendEdges(std::string& out, const PolyBrep& mesh)
{
    out += '[';
    for (const PolyEdge& edge : mesh.polyEdges) {
        const auto& v = edge.polyVertexDescriptors;
        // A chain of n vertices gives n - 1 index pairs: 4, 7, 9 is written as 4,7,7,9. A chain
        // with fewer than two vertices writes nothing.
        for (std::size_t k = 1; k < v.size(); ++k) {
            appendInt(out, v[k - 1].value());
            out += ',';
            appendInt(out, v[k].value());
            out += ',';
        }
    }
    closeList(out);
}

std::int32_t packedComponent(double c)
{
    const double v = std::trunc(c * 255.0);
    // The test is negated so that NaN, which fails both comparisons, also ends as 0. The cast
    // below would be undefined for it and for values outside the 32-bit range.
    if (!(v >= static_cast<double>(std::numeric_limits<std::int32_t>::min())
            && v <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
        return 0;
    }
    return static_cast<std::int32_t>(v);
}

} // namespace

void trimTrailingSeparators(std::string& text)
{
    while (!text.empty() && (text.back() == ',' || text.back() == ' ')) {
        text.pop_back();
    }
}

std::string threeJsNumber(double value)
{
    std::string out;
    appendNumber(out, value);
    return out;
}

std::string threeJsTriple(double x, double y, double z)
{
    std::string out;
    appendTriple(out, x, y, z);
    return out;
}

std::string threeJsFaces(const PolyBrep& mesh)
{
    std::string out;
    appendFaces(out, mesh);
    return out;
}

std::string threeJsEdges(const PolyBrep& mesh)
{
    std::string out;
    appendEdges(out, mesh);
    return out;
}

std::string toThreeJsJson(const Brep& body)
{
    const PolyBrep& mesh = polyBrep(body);
    std::string out;
    // A coordinate takes at most about 8 characters in parts measured in millimetres.
    out.reserve(256 + 27 * (mesh.polyVertices.size() + mesh.polyNormals.size()) + 40 * mesh.polyTriangles.size());
    out += "{\n\"metadata\": { \"formatVersion\" : 3 },\n\"materials\": []";
    out += ",\n\"vertices\": [";
    for (const PolyVertex& v : mesh.polyVertices) {
        appendTriple(out, v.point[0], v.point[1], v.point[2]);
    }
    closeList(out);
    out += ",\n\"faces\": ";
    appendFaces(out, mesh);
    out += ",\n\"colors\": [";
    for (std::uint32_t f = 0; f < body.faceCount(); ++f) {
        const Vector3d c = body.faceColor(FaceDescriptor(f));
        // Red sits in the highest of the three bytes: (1.0, 0.5, 0.0) packs 255, 127 and 0 into
        // 16744192.
        const std::uint32_t packed = (static_cast<std::uint32_t>(packedComponent(c[0])) << 16)
            | (static_cast<std::uint32_t>(packedComponent(c[1])) << 8)
            | static_cast<std::uint32_t>(packedComponent(c[2]));
        appendInt(out, static_cast<std::int32_t>(packed));
        out += ',';
    }
    closeList(out);
    out += ",\n\"edges\": ";
    appendEdges(out, mesh);
    out += ",\n\"normals\": [";
    for (const PolyNormal& n : mesh.polyNormals) {
        appendTriple(out, n.normal[0], n.normal[1], n.normal[2]);
    }
    closeList(out);
    out += ",\n\"uvs\": []\n}";
    return out;
}

} // namespace nkgeo::d3
