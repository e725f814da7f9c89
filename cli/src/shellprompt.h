#pragma once
// The shell's prompts: the standard one, and the one that shows the pending
// text of an incomplete script above it; and the line that greets a user at
// the console.

#include <QString>

namespace kelo::cli {

// One line, shown once above the first prompt on a console: where help is
// and how to leave.
QString shellGreeting();

// A line feed, then "Kelo > " with a bright green "l".
QString standardPrompt();

// The pending text, shortened to its first three and last five lines around
// a "..." line when it has more than eight line feeds.
QString shownPendingText(const QString& pendingScript);

// The shown pending text, a line feed and the standard prompt; the standard
// prompt alone when nothing is shown.
QString incompleteScriptPrompt(const QString& pendingScript);

} // namespace kelo::cli
