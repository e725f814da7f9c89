#include "fromqvariant.h"
#include "nestorforms.h"

#include <kelo/scripting/nestorarguments.h>

namespace kelo::backend {

cam::SheetUpdateInput sheetUpdateInputFromVariant(const QVariant& value)
{
    return detail::fromQVariant<cam::SheetUpdateInput>(nullptr, value);
}

} // namespace kelo::backend
