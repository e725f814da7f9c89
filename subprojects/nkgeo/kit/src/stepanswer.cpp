/*
 * Turns a STEP model into text and back. The writer puts out a tag, the tolerance, the header
 * texts, the prototypes, the node trees and an end mark; the reader takes them in that order
 * through one cursor and gives up at the first thing that does not fit. Free text has its byte
 * length ahead of it, so it may hold newlines. Counts are bounded by the bytes still left before a
 * container is sized by them, and prototypes come before nodes because a node's prototype index is
 * checked against their number.
 */
#include "stepanswer.h"

#include "impl.h"

#include <nkgeo/kit/bodytext.h>

#include <TopExp.hxx>

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace nkgeo::kit::detail {
namespace {

constexpr std::string_view answerTag = "NKGEO-STEP-ANSWER 1";
// The shortest records, so that no count can ask for more than the answer holds.
constexpr std::size_t minimalPrototypeBytes = 7;
// A bare node is "node 0 - 0", twelve times " 0", a newline and the newline after an empty name:
// 10 + 24 + 1 + 1 = 36 bytes, so 32 stays below it.
constexpr std::size_t minimalNodeBytes = 32;

// std::to_chars gives the shortest digits that read back to the same double, whatever the locale,
// and 32 bytes hold the longest of them.
void writeNumber(std::string& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void writeBlob(std::string& out, std::string_view key, std::string_view blob)
{
    out += key;
    out += ' ';
    out += std::to_string(blob.size());
    out += '\n';
    out += blob;
    out += '\n';
}

// Preorder: a node's line states how many children follow, and a child's whole subtree comes
// before the next child, so no closing mark is needed.
void writeNode(std::string& out, const StepNode& node)
{
    out += "node ";
    out += std::to_string(node.name.size());
    out += ' ';
    out += node.prototype ? std::to_string(*node.prototype) : std::string("-");
    out += ' ';
    out += std::to_string(node.children.size());
    for (const double v : node.origin) {
        out += ' ';
        writeNumber(out, v);
    }
    for (const auto& axis : node.axes) {
        for (const double v : axis) {
            out += ' ';
            writeNumber(out, v);
        }
    }
    out += '\n';
    out += node.name;
    out += '\n';
    for (const StepNode& child : node.children) {
        writeNode(out, child);
    }
}

// A cursor over text it does not own: the words and blobs handed out point into that text, which
// must outlive them. A failed call does not move the cursor.
class AnswerReader {
public:
    explicit AnswerReader(std::string_view text)
        : m_rest(text)
    {
    }

    // The next line's words, split at single spaces.
    std::optional<std::vector<std::string_view>> line()
    {
        const auto eol = m_rest.find('\n');
        if (eol == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view line = m_rest.substr(0, eol);
        m_rest.remove_prefix(eol + 1);
        std::vector<std::string_view> words;
        while (!line.empty()) {
            const auto space = line.find(' ');
            words.push_back(line.substr(0, space));
            line = space == std::string_view::npos ? std::string_view {} : line.substr(space + 1);
        }
        return words;
    }

    // `size` bytes and the newline after them.
    std::optional<std::string_view> blob(std::size_t size)
    {
        // Equality is refused too, because the closing newline needs one more byte; testing this
        // first keeps the index in range.
        if (size >= m_rest.size() || m_rest[size] != '\n') {
            return std::nullopt;
        }
        const auto blob = m_rest.substr(0, size);
        m_rest.remove_prefix(size + 1);
        return blob;
    }

    std::size_t remaining() const { return m_rest.size(); }

private:
    std::string_view m_rest;
};

// Per distinct face, as the reader gives the colours.
std::size_t distinctFaceCount(const Body& body)
{
    // The map keeps a face once even if the shape uses it several times or in both orientations.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(body.impl().shape, TopAbs_FACE, faces);
    return static_cast<std::size_t>(faces.Extent());
}

// Takes a plain decimal up to and including the limit. An empty word, a sign, an overflow or
// trailing characters as in "12x" give nullopt.
std::optional<std::size_t> count(std::string_view word, std::size_t limit)
{
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc {} || end != word.data() + word.size() || value > limit) {
        return std::nullopt;
    }
    return value;
}

// A line "<keyword> <size>" and the text of that size after it, or
// "<keyword> -" for none. Empty when the line or the text is damaged; an
// empty inner value for "-".
std::optional<std::optional<std::string_view>> sizedText(AnswerReader& in, std::string_view keyword)
{
    const auto words = in.line();
    if (!words || words->size() != 2 || (*words)[0] != keyword) {
        return std::nullopt;
    }
    if ((*words)[1] == "-") {
        // An engaged outer value around an empty inner one; std::nullopt here would read as
        // damage.
        return std::optional<std::string_view> {};
    }
    const auto size = count((*words)[1], in.remaining());
    const auto blob = size ? in.blob(*size) : std::nullopt;
    if (!blob) {
        return std::nullopt;
    }
    return blob;
}

std::optional<double> number(std::string_view word)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // std::from_chars also accepts "inf" and "nan", so finiteness is checked apart.
    if (ec != std::errc {} || end != word.data() + word.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool readNode(AnswerReader& in, StepNode& node, std::size_t prototypes, int depth)
{
    // Bounds the recursion, since the text sets the nesting; a root is at depth 0.
    if (depth > maxStepDepth) {
        return false;
    }
    const auto words = in.line();
    if (!words || words->size() != 16 || (*words)[0] != "node") {
        return false;
    }
    const auto nameSize = count((*words)[1], in.remaining());
    // With 100 bytes left, at most 100 / 32 = 3 children pass, which keeps the resize below in
    // proportion to the answer.
    const auto children = count((*words)[3], in.remaining() / minimalNodeBytes);
    if (!nameSize || !children) {
        return false;
    }
    if ((*words)[2] != "-") {
        const auto prototype = count((*words)[2], prototypes);
        // count lets the limit itself through, but an index must lie below the number of
        // prototypes.
        if (!prototype || *prototype >= prototypes) {
            return false;
        }
        node.prototype = *prototype;
    }
    std::size_t w = 4;
    for (double& v : node.origin) {
        const auto value = number((*words)[w++]);
        if (!value) {
            return false;
        }
        v = *value;
    }
    for (auto& axis : node.axes) {
        for (double& v : axis) {
            const auto value = number((*words)[w++]);
            if (!value) {
                return false;
            }
            v = *value;
        }
    }
    const auto name = in.blob(*nameSize);
    if (!name) {
        return false;
    }
    node.name = std::string(*name);
    node.children.resize(*children);
    for (StepNode& child : node.children) {
        if (!readNode(in, child, prototypes, depth + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string writeStepAnswer(const StepModel& model)
{
    std::string out;
    out += answerTag;
    out += "\ntolerance ";
    writeNumber(out, model.tolerance);
    out += '\n';
    for (const auto& text : model.header) {
        if (text) {
            writeBlob(out, "header", *text);
        } else {
            out += "header -\n";
        }
    }
    out += "prototypes " + std::to_string(model.prototypes.size()) + '\n';
    for (const StepPrototype& prototype : model.prototypes) {
        // A prototype without a body still gets its line, so that later ones keep the indices the
        // nodes use.
        if (!prototype.body) {
            out += "body -\n";
            continue;
        }
        std::ostringstream text;
        if (!writeBodyText(text, *prototype.body, prototype.faceColors)) {
            return {};
        }
        writeBlob(out, "body", text.str());
    }
    out += "roots " + std::to_string(model.roots.size()) + '\n';
    for (const StepNode& root : model.roots) {
        writeNode(out, root);
    }
    out += "end\n";
    return out;
}

std::optional<StepModel> readStepAnswer(std::string_view answer)
{
    AnswerReader in(answer);
    StepModel model;
    const auto tag = in.line();
    // These are the two words of answerTag, split at its space; a changed tag has to change here
    // as well.
    if (!tag || tag->size() != 2 || (*tag)[0] != "NKGEO-STEP-ANSWER" || (*tag)[1] != "1") {
        return std::nullopt;
    }
    const auto tolerance = in.line();
    if (!tolerance || tolerance->size() != 2 || (*tolerance)[0] != "tolerance") {
        return std::nullopt;
    }
    const auto toleranceValue = number((*tolerance)[1]);
    if (!toleranceValue || *toleranceValue < 1e-8 || *toleranceValue > 1e-4) {
        return std::nullopt;
    }
    model.tolerance = *toleranceValue;
    // No count is sent: the loop takes one record for each header entry of a fresh StepModel,
    // which must match what the writer put out.
    for (auto& text : model.header) {
        const auto blob = sizedText(in, "header");
        if (!blob) {
            return std::nullopt;
        }
        if (*blob) {
            text = std::string(**blob);
        }
    }
    const auto prototypes = in.line();
    // Each prototype takes at least one line.
    const auto prototypeCount = prototypes && prototypes->size() == 2 && (*prototypes)[0] == "prototypes"
        ? count((*prototypes)[1], in.remaining() / minimalPrototypeBytes)
        : std::nullopt;
    if (!prototypeCount) {
        return std::nullopt;
    }
    model.prototypes.resize(*prototypeCount);
    for (StepPrototype& prototype : model.prototypes) {
        const auto blob = sizedText(in, "body");
        if (!blob) {
            return std::nullopt;
        }
        if (!*blob) {
            continue;
        }
        auto body = readBodyText(std::string(**blob));
        // The tolerance must equal the model's exactly, and there must be one colour entry per
        // distinct face, or the colours could not be matched to the faces.
        if (!body || body->trailingText || std::abs(body->body.tolerance() - model.tolerance) > 0
            || body->faceColors.size() != distinctFaceCount(body->body)) {
            return std::nullopt;
        }
        prototype.faceColors = std::move(body->faceColors);
        prototype.body = std::move(body->body);
    }
    const auto roots = in.line();
    const auto rootCount = roots && roots->size() == 2 && (*roots)[0] == "roots"
        ? count((*roots)[1], in.remaining() / minimalNodeBytes)
        : std::nullopt;
    if (!rootCount) {
        return std::nullopt;
    }
    model.roots.resize(*rootCount);
    for (StepNode& root : model.roots) {
        if (!readNode(in, root, model.prototypes.size(), 0)) {
            return std::nullopt;
        }
    }
    const auto end = in.line();
    // The end mark must be the last line: a cut-off answer lacks it, and bytes after it are
    // refused.
    if (!end || end->size() != 1 || (*end)[0] != "end" || in.remaining() != 0) {
        return std::nullopt;
    }
    return model;
}

} // namespace nkgeo::kit::detail
