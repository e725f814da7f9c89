#pragma once
// Every operation on a proxy goes to its target or calls a trap of its
// handler, one native step a proxy, with no check of the stacks: a chain of
// proxies nests as deeply as it is long. The engine's operations of proxies
// check the stacks (scriptstackcheck.h) first, and each proxy keeps its depth
// in the engine's heap, out of any script's reach: a proxy nested deeper than
// the limit is refused with a RangeError when it is made.

class QJSEngine;

namespace kelo::backend {

// Guards `new Proxy` and `Proxy.revocable`, the engine's own functions: a
// proxy's depth is one more than the deepest of its target's and its
// handler's, where a proxy's own is the one it keeps (revoked or not) and any
// other object's that of the first proxy on its prototype chain (0 when there
// is none). maxDepth: the deepest proxy that is made. After the stack guards.
void installProxyGuards(QJSEngine& engine, int maxDepth);

} // namespace kelo::backend
