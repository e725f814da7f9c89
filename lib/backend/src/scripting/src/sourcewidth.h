#pragma once
// How wide a JavaScript source is for the script engine's compiler, read by
// a scanner that knows the language's tokens but not its grammar.

#include <QString>
#include <QStringView>

namespace kelo::backend {

// The most items open at once anywhere in the source: every list that one
// point of the text is inside (brackets, parentheses, braces and template
// literals) counts its items so far, one more for each comma and each
// template substitution, and every declaration (var, let, const, function,
// class, catch) counts as an item of the list it is in and of every list
// around it. Strings, comments, regular expression literals and template
// text are skipped. A source that is no JavaScript is measured all the same
// and left to the compiler.
qint64 sourceWidth(QStringView source);

// Empty when `source` is no wider than `limit`, else the refusal naming
// `what`, the width, the limit and its setting.
QString sourceWidthRefusal(const QString& what, QStringView source, qint64 limit);

} // namespace kelo::backend
