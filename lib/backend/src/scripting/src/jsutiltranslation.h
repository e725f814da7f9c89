#pragma once
// The texts that scripts ask for by key through util.translate.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelo::backend {

// The text of the key in the language of the catalogues installed when the
// first key was looked up; the key itself, logged, when it has no entry.
QString lookupTranslation(const QString& key);

// The text the catalogues translate for the key, in the context
// "kelo::backend::JsUtil"; none for a key without entry.
std::optional<QByteArray> translationSourceText(const QString& key);

} // namespace kelo::backend
