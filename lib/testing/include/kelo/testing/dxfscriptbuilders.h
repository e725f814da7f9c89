#pragma once
// Script functions that write DXF text, for tests and benchmarks that build
// drawings inside a script run: group codes, lines, ellipses that ask for many
// samples, blocks and inserts, and `doubling(levels)`, 2^levels paths from
// blocks that insert the block below them twice. `layered(text)` reads a text
// through geo.util.createLayered.

namespace kelo::testing {

inline constexpr const char* dxfScriptBuilders = R"js(
function group(code, value) { return code + "\n" + value + "\n"; }
function line(y) { return group(0, "LINE") + group(8, "0") + group(10, 0) + group(20, y) + group(11, 1) + group(21, y); }
function ellipse(x) {
    return group(0, "ELLIPSE") + group(8, "0") + group(10, x) + group(20, 0) + group(11, 100000) + group(21, 0)
        + group(40, 0.5) + group(41, 0) + group(42, 6.283185307179586);
}
function insert(name, x, y) { return group(0, "INSERT") + group(8, "0") + group(2, name) + group(10, x) + group(20, y); }
function block(name, body) {
    return group(0, "BLOCK") + group(8, "0") + group(2, name) + group(70, 0) + group(10, 0) + group(20, 0) + body
        + group(0, "ENDBLK");
}
function doubling(levels) {
    var blocks = block("B0", line(0));
    for (var i = 1; i <= levels; ++i) {
        blocks += block("B" + i, insert("B" + (i - 1), 0, 0) + insert("B" + (i - 1), 0, Math.pow(2, i - 1)));
    }
    return group(0, "SECTION") + group(2, "BLOCKS") + blocks + group(0, "ENDSEC") + group(0, "SECTION")
        + group(2, "ENTITIES") + insert("B" + levels, 0, 0) + group(0, "ENDSEC") + group(0, "EOF");
}
function layered(text) { return kelo.geo.util.createLayered(kelo.util.stringToArrayBuffer(text)); }
)js";

} // namespace kelo::testing
