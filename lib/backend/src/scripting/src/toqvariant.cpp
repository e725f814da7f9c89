/*
 * Holds the single shared instantiation of the toQVariant conversions that the header declares
 * extern, for other units to link against.
 */
#include "toqvariant.h"

namespace kelo::backend::detail {

// These lines must match the header's extern declarations: a type declared there but not
// instantiated here fails at link time once some unit calls it.
template QVariant toQVariant(const ConstReferencer&, const bool&);
template QVariant toQVariant(const ConstReferencer&, const int&);
template QVariant toQVariant(const ConstReferencer&, const double&);
template QVariant toQVariant(const ConstReferencer&, const QString&);
template QVariant toQVariant(const ConstReferencer&, const std::string&);
template QVariant toQVariant(const ConstReferencer&, const QByteArray&);
template QVariant toQVariant(const ConstReferencer&, const std::optional<QString>&);
template QVariant toQVariant(const ConstReferencer&, const std::optional<QByteArray>&);
template QVariant toQVariant(const ConstReferencer&, const nkstd::vector<QString>&);
template QVariant toQVariant(const ConstReferencer&, const std::optional<nkstd::vector<QVariantMap>>&);
template QVariant toQVariant(const ConstReferencer&, const HttpReply&);
template QVariant toQVariant(const ConstReferencer&, const kelo::ProgramVersion&);

} // namespace kelo::backend::detail
