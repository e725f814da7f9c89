/*
 * Measures the longest loop of a write model, and turns such a model into one byte string and back
 * for a child process to write. The request is a tag, the distinct bodies as length-prefixed
 * texts, the records with their child instances, the root index and the optional header texts.
 * writeStepWriteRequest and readStepWriteRequest must visit these fields in the same order, since
 * no field carries a name or type. Records name bodies by their index in the request, which the
 * reader turns back into pointers.
 */
#include "stepwritejob.h"

#include "impl.h"

#include <nkgeo/kit/bodytext.h>

#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

namespace nkgeo::kit::detail {
namespace {

constexpr std::string_view requestTag = "nkgeo-step-write 1\n";
// The largest 64-bit value, which no index into the body list can reach.
constexpr std::uint64_t noBody = ~std::uint64_t { 0 };

// Numbers and reals are appended as their raw memory bytes, so writer and reader must share byte
// order and double format.
class Out {
public:
    void number(std::uint64_t value) { bytes(&value, sizeof value); }
    void real(double value) { bytes(&value, sizeof value); }
    void text(std::string_view value)
    {
        number(value.size());
        m_text.append(value);
    }
    std::string take() { return std::move(m_text); }
    void raw(std::string_view value) { m_text.append(value); }

private:
    void bytes(const void* data, std::size_t size) { m_text.append(static_cast<const char*>(data), size); }
    std::string m_text;
};

// A cursor over the request that never passes its end: m_at stays at most m_text.size(), so the
// subtraction giving the bytes left cannot wrap.
class In {
public:
    explicit In(std::string_view text)
        : m_text(text)
    {
    }
    bool number(std::uint64_t& value) { return bytes(&value, sizeof value); }
    bool real(double& value) { return bytes(&value, sizeof value); }
    bool text(std::string& value)
    {
        std::uint64_t size = 0;
        if (!number(size) || size > m_text.size() - m_at) {
            return false;
        }
        value.assign(m_text.substr(m_at, size));
        m_at += size;
        return true;
    }
    // A count of items of at least `least` bytes each that the rest can hold.
    bool count(std::uint64_t& value, std::size_t least)
    {
        // Dividing the rest avoids the overflow that value * least could give. With 80 bytes left
        // and items of at least 24, a count of 3 passes and 4 fails.
        return number(value) && value <= (m_text.size() - m_at) / std::max<std::size_t>(least, 1);
    }
    bool raw(std::string_view expected)
    {
        // Near the end substr gives a shorter piece, which then differs from the expected text.
        if (m_text.substr(m_at, expected.size()) != expected) {
            return false;
        }
        m_at += expected.size();
        return true;
    }
    bool atEnd() const { return m_at == m_text.size(); }

private:
    bool bytes(void* data, std::size_t size)
    {
        if (size > m_text.size() - m_at) {
            return false;
        }
        std::memcpy(data, m_text.data() + m_at, size);
        m_at += size;
        return true;
    }
    std::string_view m_text;
    std::size_t m_at = 0;
};

} // namespace

std::size_t longestLoop(const StepWriteModel& model)
{
    std::size_t longest = 0;
    for (const StepRecord& record : model.records) {
        if (record.body == nullptr) {
            continue;
        }
        for (TopExp_Explorer wire(record.body->impl().shape, TopAbs_WIRE); wire.More(); wire.Next()) {
            std::size_t edges = 0;
            // Iterates the wire's direct children, so an edge that occurs twice in a wire, such as
            // a seam, counts twice.
            for (TopoDS_Iterator edge(wire.Current()); edge.More(); edge.Next()) {
                ++edges;
            }
            longest = std::max(longest, edges);
        }
    }
    return longest;
}

std::string writeStepWriteRequest(const StepWriteModel& model)
{
    Out out;
    out.raw(requestTag);
    std::map<const Body*, std::uint64_t> bodies;
    std::vector<const Body*> order;
    for (const StepRecord& record : model.records) {
        // The index is the length of order before the push, and a body already in the map is not
        // added again. Records with bodies A, none, B, A give the list A, B and the indices 0,
        // noBody, 1, 0.
        if (record.body != nullptr && bodies.emplace(record.body, order.size()).second) {
            order.push_back(record.body);
        }
    }
    out.number(order.size());
    for (const Body* body : order) {
        std::ostringstream text;
        if (!writeBodyText(text, *body)) {
            return {};
        }
        out.text(text.str());
    }
    out.number(model.records.size());
    for (const StepRecord& record : model.records) {
        out.text(record.name);
        out.number(record.body != nullptr ? bodies.at(record.body) : noBody);
        out.number(record.children.size());
        for (const StepInstance& child : record.children) {
            out.number(child.record);
            for (const double value : child.origin) {
                out.real(value);
            }
            for (const auto& axis : child.axes) {
                for (const double value : axis) {
                    out.real(value);
                }
            }
        }
    }
    out.number(model.root);
    // No count precedes the header texts, as both ends walk the same member; each slot is a flag
    // of 0 or 1, followed by the text if set.
    for (const auto& text : model.header) {
        out.number(text ? 1 : 0);
        if (text) {
            out.text(*text);
        }
    }
    return out.take();
}

std::optional<StepWriteRequest> readStepWriteRequest(std::string_view request)
{
    In in(request);
    StepWriteRequest result;
    std::uint64_t bodyCount = 0;
    if (!in.raw(requestTag) || !in.count(bodyCount, sizeof(std::uint64_t))) {
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < bodyCount; ++i) {
        std::string text;
        if (!in.text(text)) {
            return std::nullopt;
        }
        auto body = readBodyText(text);
        // The body must use up its whole text; anything after it refuses the request.
        if (!body || body->trailingText) {
            return std::nullopt;
        }
        // Each body has its own heap allocation, so the pointers kept in the records stay valid
        // when the result is moved to the caller.
        result.bodies.push_back(std::make_unique<Body>(std::move(body->body)));
    }
    std::uint64_t recordCount = 0;
    // The smallest record is three numbers, or 24 bytes: an empty name's length, the body index
    // and the child count. The check comes before resize, so a false count cannot ask for memory
    // out of proportion to the request.
    if (!in.count(recordCount, 3 * sizeof(std::uint64_t))) {
        return std::nullopt;
    }
    result.model.records.resize(recordCount);
    for (StepRecord& record : result.model.records) {
        std::uint64_t body = 0;
        std::uint64_t children = 0;
        // A child takes 104 bytes: its record index, three origin values and nine axis values. The
        // body index is checked here because it is used as a subscript just below.
        if (!in.text(record.name) || !in.number(body) || (body != noBody && body >= bodyCount)
            || !in.count(children, sizeof(std::uint64_t) + 12 * sizeof(double))) {
            return std::nullopt;
        }
        record.body = body == noBody ? nullptr : result.bodies[body].get();
        record.children.resize(children);
        for (StepInstance& child : record.children) {
            std::uint64_t index = 0;
            // Once one read fails, the && skips the remaining ones, and the check after the loops
            // refuses the request.
            bool read = in.number(index);
            child.record = static_cast<std::size_t>(index);
            for (double& value : child.origin) {
                read = read && in.real(value);
            }
            for (auto& axis : child.axes) {
                for (double& value : axis) {
                    read = read && in.real(value);
                }
            }
            if (!read) {
                return std::nullopt;
            }
        }
    }
    std::uint64_t root = 0;
    if (!in.number(root)) {
        return std::nullopt;
    }
    result.model.root = static_cast<std::size_t>(root);
    for (auto& text : result.model.header) {
        std::uint64_t present = 0;
        if (!in.number(present) || present > 1) {
            return std::nullopt;
        }
        if (present == 1) {
            std::string value;
            if (!in.text(value)) {
                return std::nullopt;
            }
            text = std::move(value);
        }
    }
    if (!in.atEnd()) {
        return std::nullopt;
    }
    return result;
}

} // namespace nkgeo::kit::detail
