#pragma once
// The update input of a sheet node as the hook scripts give it
// ({"nestorInput": ..., "nestorConfig": ...}).

#include <kelo/base/cam/nestorinput.h>

#include <QVariant>

namespace kelo::backend {

// Throws ConversionException naming the field that did not read.
cam::SheetUpdateInput sheetUpdateInputFromVariant(const QVariant& value);

} // namespace kelo::backend
