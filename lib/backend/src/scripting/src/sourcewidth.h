#pragma once
// How wide a JavaScript source is for the script engine's compiler, read by
// the engine's own parser.

#include "sourceparse.h"

#include <QString>
#include <QStringView>

namespace kelo::backend {

// The most stack slots one function of the source holds at once, as the
// compiler keeps them: its parameters and variables (those of a block while
// the block is open) and, at the widest point of its code, the elements,
// arguments, object keys, class keys and template substitutions of every list
// open there. A generator function's slots count eight times: its frame is
// an eighth of the room a plain function's may take. A source the engine's
// parser does not read as `form` is 0 wide: the compiler reports its syntax
// error.
qint64 sourceWidth(QStringView source, SourceForm form = SourceForm::script);

// Empty when `source` is no wider than `limit`, else the refusal naming
// `what`, the width, the limit and its setting.
QString sourceWidthRefusal(const QString& what, QStringView source, qint64 limit, SourceForm form = SourceForm::script);

} // namespace kelo::backend
