#include "shellprompt.h"

namespace kelo::cli {

QString shellGreeting()
{
    return QStringLiteral(":help lists the topics of the script API; Ctrl-D or kelo.quit() leaves the shell.\n");
}

QString standardPrompt()
{
    return QStringLiteral("\nKe\033[92ml\033[0mo > ");
}

QString shownPendingText(const QString& pendingScript)
{
    constexpr int maxLineFeeds = 8;
    const QChar lineFeed = QLatin1Char('\n');
    // Counted no further than the line feed after the eighth: the prompt of
    // each line of a long text reads its ends only.
    int found = -1;
    for (int i = 0; i <= maxLineFeeds; ++i) {
        found = pendingScript.indexOf(lineFeed, found + 1);
        if (found < 0) {
            return pendingScript;
        }
    }
    // More than eight line feeds: both searches find what they look for.
    int head = 0;
    for (int i = 0; i < 3; ++i) {
        head = pendingScript.indexOf(lineFeed, i == 0 ? 1 : head + 1);
    }
    int tail = pendingScript.size() - 1;
    for (int i = 0; i < 5; ++i) {
        tail = pendingScript.lastIndexOf(lineFeed, tail - 1);
    }
    return pendingScript.left(head) + QStringLiteral("\n...") + pendingScript.mid(tail);
}

QString incompleteScriptPrompt(const QString& pendingScript)
{
    const QString shown = shownPendingText(pendingScript);
    if (shown.isEmpty()) {
        return standardPrompt();
    }
    return shown + QLatin1Char('\n') + standardPrompt();
}

} // namespace kelo::cli
