#include "jsontoxml.h"

// The JSON reader still includes the old bind header; keep its placeholders
// where they were instead of printing a deprecation note on every build.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>

namespace kelo::backend {

namespace {

// The deepest nesting of objects and arrays; brackets inside strings do not
// count.
int nesting(std::string_view json)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
            if (depth > deepest) {
                deepest = depth;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

std::string xmlDocument(const boost::property_tree::ptree& tree)
{
    std::ostringstream out;
    boost::property_tree::write_xml(out, tree);
    return out.str();
}

} // namespace

std::optional<std::string> jsonToXml(std::string_view json)
{
    if (nesting(json) > maxJsonNesting) {
        return std::nullopt;
    }
    boost::property_tree::ptree tree;
    try {
        std::istringstream in { std::string(json) };
        boost::property_tree::read_json(in, tree);
    } catch (...) {
        return std::nullopt;
    }
    return xmlDocument(tree);
}

std::string emptyXmlDocument()
{
    return xmlDocument(boost::property_tree::ptree());
}

} // namespace kelo::backend
