#pragma once
// The shell's prompts: the standard one, and the one that shows the pending
// text of an incomplete script above it.

#include <QString>

namespace kelo::cli {

// A line feed, then "Kelo > " with a bright green "l".
QString standardPrompt();

// The pending text, shortened to its first three and last five lines around
// a "..." line when it has more than eight line feeds.
QString shownPendingText(const QString& pendingScript);

// The shown pending text, a line feed and the standard prompt; the standard
// prompt alone when nothing is shown.
QString incompleteScriptPrompt(const QString& pendingScript);

} // namespace kelo::cli
