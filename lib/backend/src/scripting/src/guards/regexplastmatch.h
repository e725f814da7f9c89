#pragma once
// The engine's last match of a regular expression, which the legacy members
// of RegExp read (lastMatch, $1 to $9, input, lastParen, leftContext,
// rightContext): every run of the engine's exec sets it, and one that finds
// nothing clears it. The engine's String.prototype.replace and split match
// without exec and leave it as it was; a guard that runs exec on its own
// behalf keeps it and gives it back.

#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>

namespace kelo::backend {

class KeptLastMatch {
public:
    // Keeps the engine's last match in values of `scope`, which outlives
    // this.
    explicit KeptLastMatch(QV4::Scope& scope);
    // Gives it back, as it was kept.
    ~KeptLastMatch();
    KeptLastMatch(const KeptLastMatch&) = delete;
    KeptLastMatch& operator=(const KeptLastMatch&) = delete;

private:
    QV4::ExecutionEngine* m_engine;
    // The array of the match, as exec gave it, and the text it was found in.
    QV4::Value* m_values;
    int m_start;
    int m_end;
};

} // namespace kelo::backend
