#pragma once
// Report documents read from script values: the page format, one row, a list
// of rows. Any failure throws ConversionException naming the argument's type.
// The row and the rows must be lists, as every list argument of the script
// API; lists inside items that are no lists are read as empty.

#include "fromqvariant.h"

#include <QVariant>

#include <nkcommonqt/renderers/documentitems.h>

namespace kelo::backend::detail {

nkcommonqt::renderers::DocumentFormat documentFormatFromQVariant(const QVariant& value);
nkcommonqt::renderers::DocumentRow documentRowFromQVariant(const QVariant& value);
nkcommonqt::renderers::DocumentRows documentRowsFromQVariant(const QVariant& value);

template <>
inline nkcommonqt::renderers::DocumentFormat fromQVariant<nkcommonqt::renderers::DocumentFormat>(
    ApiReferencer*, const QVariant& value)
{
    return documentFormatFromQVariant(value);
}

template <>
inline nkcommonqt::renderers::DocumentRow fromQVariant<nkcommonqt::renderers::DocumentRow>(
    ApiReferencer*, const QVariant& value)
{
    return documentRowFromQVariant(value);
}

template <>
inline nkcommonqt::renderers::DocumentRows fromQVariant<nkcommonqt::renderers::DocumentRows>(
    ApiReferencer*, const QVariant& value)
{
    return documentRowsFromQVariant(value);
}

} // namespace kelo::backend::detail
