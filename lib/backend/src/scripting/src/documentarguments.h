#pragma once
// Report documents read from script values: the page format, one row, a list
// of rows. Any failure throws ConversionException naming the argument's type.

#include "fromqvariant.h"

#include <nkcommonqt/renderers/documentitems.h>

#include <QVariant>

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
