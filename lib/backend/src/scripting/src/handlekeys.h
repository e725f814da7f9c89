#pragma once
// The keys and numbers that util.toKey and util.toNumber make of nodes and
// native objects.

#include "utilarguments.h"

#include <QString>

#include <cstdint>

namespace kelo::backend {

// A vertex: "<graph identity>_<index>"; a node id or root id: its digits; a
// native object: its address as "0x" and lower-case hex digits, the same for
// every handle of one object while it lives.
QString keyOf(const KeyableObject& object);

// The low 32 bits of the vertex index or of the id.
std::int32_t numberOf(const NodeReference& node);

} // namespace kelo::backend
