#pragma once
// The JSON-to-XML conversion behind util.toXml.

#include <optional>
#include <string>
#include <string_view>

namespace kelo::backend {

// Deeper JSON is refused: both the reader and the writer recurse once per
// level, and a script could otherwise exhaust the engine thread's stack.
inline constexpr int maxJsonNesting = 512;

// The JSON text read into a property tree (members keyed by their names, array
// items by the empty key, every value as text), written as an XML document with
// the default writer settings: the declaration, a line feed, then the elements
// without indentation. Nothing when the text is no JSON or nests deeper than
// maxJsonNesting. UTF-8 in and out.
std::optional<std::string> jsonToXml(std::string_view json);

// The document of the empty tree: the declaration and a line feed.
std::string emptyXmlDocument();

} // namespace kelo::backend
