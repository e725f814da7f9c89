/*
 * Converts a script value into the input of a sheet update and throws when its nesting timeout is
 * no valid limit, so a caller that gets a result holds a checked timeout.
 */
#include "fromqvariant.h"
#include "nestorforms.h"

#include <kelo/base/cam/sheetnesting.h>
#include <kelo/scripting/nestorarguments.h>

#include <QString>

namespace kelo::backend {

cam::SheetUpdateInput sheetUpdateInputFromVariant(const QVariant& value)
{
    auto input = detail::fromQVariant<cam::SheetUpdateInput>(nullptr, value);
    if (const double timeout = input.nestorConfig.timeout; !cam::validTimeout(timeout)) {
        // Seventeen significant digits identify the rejected double exactly.
        throw detail::ConversionException(typeid(cam::SheetUpdateInput), &value, "nestorConfig.timeout",
            QString::number(timeout, 'g', 17).toStdString()
                + ", which is no time limit (a finite number of seconds, not below 0)");
    }
    return input;
}

} // namespace kelo::backend
