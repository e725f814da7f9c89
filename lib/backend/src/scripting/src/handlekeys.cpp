/*
 * Turns the variant behind a node or native object handle into a text key or a 32-bit number, with
 * the form chosen at compile time for each alternative.
 */
#include "handlekeys.h"

#include <boost/lexical_cast.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace kelo::backend {

QString keyOf(const KeyableObject& object)
{
    return std::visit(
        [](const auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<T, VertexObject>) {
                // The length is passed along, so the identity need not end in a null byte.
                // Identity "ab" and vertex 3 give "ab_3".
                return QString::fromUtf8(
                           alternative.documentGraph.data(), static_cast<int>(alternative.documentGraph.size()))
                    + QLatin1Char('_') + QString::number(alternative.vertex);
            } else if constexpr (std::is_same_v<T, api::GraphNodeIdObject>) {
                // Digits alone, with no mark of the kind: node id 7 and root id 7 both give "7".
                return QString::number(alternative.graphNodeId);
            } else if constexpr (std::is_same_v<T, api::GraphNodeRootIdObject>) {
                return QString::number(alternative.graphNodeRootId);
            } else {
                // The stream form of the stored pointer.
                return QString::fromStdString(boost::lexical_cast<std::string>(alternative));
            }
        },
        object.variant());
}

std::int32_t numberOf(const NodeReference& node)
{
    return std::visit(
        [](const auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<T, VertexObject>) {
                // The result is signed, so an index with bit 31 set comes out negative: 2147483648
                // becomes -2147483648, while 2^32 + 5 becomes 5.
                return static_cast<std::int32_t>(static_cast<std::uint32_t>(alternative.vertex));
            } else if constexpr (std::is_same_v<T, api::GraphNodeIdObject>) {
                return static_cast<std::int32_t>(alternative.graphNodeId);
            } else {
                return static_cast<std::int32_t>(alternative.graphNodeRootId);
            }
        },
        node.variant());
}

} // namespace kelo::backend
