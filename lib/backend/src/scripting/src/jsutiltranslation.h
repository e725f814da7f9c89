#pragma once
// The texts that scripts ask for by key through util.translate.

#include <QString>

namespace kelo::backend {

// The text of the key in the language of the catalogues installed when the
// first key was looked up; the key itself, logged, when it has no entry.
QString lookupTranslation(const QString& key);

} // namespace kelo::backend
