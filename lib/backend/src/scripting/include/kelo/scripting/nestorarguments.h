#pragma once
// The update input of a sheet node as the hook scripts give it
// ({"nestorInput": ..., "nestorConfig": ...}).

#include <kelo/base/cam/nestorinput.h>

#include <QVariant>

namespace kelo::backend {

// The timeout is read in seconds, a fraction of one too. Throws
// ConversionException naming the field that did not read, also for a timeout
// that is no finite number or negative.
cam::SheetUpdateInput sheetUpdateInputFromVariant(const QVariant& value);

} // namespace kelo::backend
