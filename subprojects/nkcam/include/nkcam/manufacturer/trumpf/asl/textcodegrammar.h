#pragma once
// The NC text of an action list: "START_TEXT", one numbered line per action
// (N10, N20, ...), "STOP_TEXT", every line ending in CR LF. Every opcode has
// one statement form; numbers are written as valueform.h says.

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace nkcam::manufacturer::trumpf::asl {

enum class StatementForm {
    keyword, // the name alone; the argument is not written
    address, // a fixed text, then the argument
    call, // a fixed text ending in "(", the argument, ")"
    argument, // the argument alone
    none, // no NC form: the instruction writes nothing
};

// How an argument is written. A: lists of quoted elements separated by ",";
// B: plain (unquoted) elements separated by ","; D: plain elements separated
// by a blank; EQ: as B; T: a list of at least two elements, the first two
// quoted, the others plain, and nothing otherwise. Only A writes movement values.
enum class ArgumentRule { A, B, D, EQ, T };

struct Statement {
    StatementForm form = StatementForm::none;
    std::string_view text; // the fixed text (the name for keywords)
    ArgumentRule rule = ArgumentRule::A;
};

// The statement of an opcode; an opcode without a name has none.
Statement statementOf(Opcode opcode);

class TextCodeGrammar {
public:
    // Appends the text of the list to out and returns true; on failure returns
    // false with the reason in error() (also logged), and out holds what was
    // written before it. An empty list fails, and so does a list none of whose
    // actions writes a statement. An action without any statement gives no
    // line and takes no number. A statement whose argument its rule cannot
    // write, a number that is not finite, or a written text that holds a
    // line break (CR or LF) fails the whole text: a machine program must not
    // lose or split a statement silently.
    bool generate(const ActionList& list, std::string& out);
    const std::string& error() const { return m_error; }

private:
    bool fail(std::string reason);

    std::int32_t m_lineNumber = 0;
    std::string m_error;
};

} // namespace nkcam::manufacturer::trumpf::asl
