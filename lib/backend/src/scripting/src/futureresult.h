#pragma once
// The value of a future that a script hands back to util.getFutureResult.

#include "utilarguments.h"

#include <kelo/scripting/apireferencer.h>

#include <QVariant>

namespace kelo::backend {

// Waits for the future's task, without processing events, when it has one;
// otherwise takes the value it was made with. The script form follows the
// kind of future. A task that failed throws NKexception with its reason.
QVariant toQVariantFutureResult(const FutureHandle& handle, ApiReferencer& referencer);

} // namespace kelo::backend
