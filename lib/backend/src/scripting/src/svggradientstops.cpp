/*
 * Computes an upper estimate of the gradient stops an SVG expands to, without building a document.
 * Plain data goes to the counter in one call; data with the gzip signature is inflated through a
 * fixed buffer and passed on piece by piece, so the whole text is never held at once. The counter
 * carries an unfinished tag between calls, and its total is read after the last piece.
 */
#include "svggradientstops.h"

#include <zlib.h>

#include <string_view>

namespace kelo::backend {
namespace {

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == ':';
}

// Counts the elements of an SVG text a piece at a time; a tag cut at the end
// of a piece is looked at again with the next one.
class StopCounter {
public:
    void add(std::string_view text)
    {
        m_pending.append(text.data(), static_cast<int>(text.size()));
        const std::string_view all(m_pending.constData(), static_cast<std::size_t>(m_pending.size()));
        std::size_t done = 0;
        for (std::size_t at = all.find('<'); at != std::string_view::npos; at = all.find('<', at + 1)) {
            const std::size_t close = all.find('>', at);
            if (close == std::string_view::npos) {
                // Keeps the text from the open bracket on: "<sto" waits here until "p/>" arrives,
                // then counts as one stop.
                done = at;
                break;
            }
            tag(all.substr(at + 1, close - at - 1));
            done = close + 1;
            at = close;
        }
        if (done == 0 && all.find('<') == std::string_view::npos) {
            done = all.size();
        }
        m_pending.remove(0, static_cast<int>(done));
    }

    // Counts every stop once more for each gradient with an href, since such a gradient can take
    // over another's stops: 10 stops and 2 referring gradients give 30.
    std::int64_t stops() const { return m_stops * (1 + m_referringGradients); }

private:
    void tag(std::string_view tag)
    {
        // A closing tag starts with a slash, so its name stays empty and "</stop>" adds nothing.
        std::size_t end = 0;
        while (end < tag.size() && isNameCharacter(tag[end])) {
            ++end;
        }
        // Drops a namespace prefix, so "svg:stop" counts as "stop".
        std::string_view name = tag.substr(0, end);
        if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        if (name == "stop") {
            ++m_stops;
        } else if ((name == "linearGradient" || name == "radialGradient")
            && tag.find("href", end) != std::string_view::npos) {
            ++m_referringGradients;
        }
    }

    QByteArray m_pending;
    std::int64_t m_stops = 0;
    std::int64_t m_referringGradients = 0;
};

} // namespace

std::int64_t svgGradientStops(const QByteArray& data)
{
    StopCounter counter;
    if (!data.startsWith("\x1f\x8b")) {
        counter.add(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        return counter.stops();
    }
    z_stream stream {};
    // 16 + the largest window: gzip framing.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return 0;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    char buffer[1 << 16];
    int status = Z_OK;
    // Ends at the stream's end or at an error, including input that runs out early; what was
    // inflated until then still counts.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        counter.add(std::string_view(buffer, sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return counter.stops();
}

} // namespace kelo::backend
