/*
 * Prints action lists as indented text, one action per line, with each instruction as its opcode
 * name and the argument in parentheses. The operators nest: an action prints its instructions, an
 * instruction its argument, and the argument whichever alternative it holds. Numbers follow the
 * format settings of the stream passed in.
 */
#include <nkcam/manufacturer/trumpf/asl/actionlisttext.h>
#include <nkcam/manufacturer/trumpf/asl/opcodename.h>

#include <ostream>

namespace nkcam::manufacturer::trumpf::asl {

std::ostream& operator<<(std::ostream& os, const MovementValue& value)
{
    switch (value.type) {
    case MovementValue::Type::MODAL:
        return os << value.value;
    case MovementValue::Type::AC:
        return os << "AC(" << value.value << ')';
    case MovementValue::Type::IC:
        return os << "IC(" << value.value << ')';
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const ArgumentList& list)
{
    bool first = true;
    for (const ListElement& element : list) {
        if (!first) {
            os << ',';
        }
        first = false;
        // Quotes set a text apart from a number: the elements 1, "A" and 2.5 print as 1,"A",2.5.
        // Quotes inside a text are not escaped.
        if (const auto* text = std::get_if<std::string>(&element)) {
            os << '"' << *text << '"';
        } else if (const auto* i = std::get_if<int>(&element)) {
            os << *i;
        } else {
            os << std::get<double>(element);
        }
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const Argument& argument)
{
    // A text held directly by the argument prints without quotes, unlike one inside a list.
    std::visit([&os](const auto& value) { os << value; }, argument);
    return os;
}

std::ostream& operator<<(std::ostream& os, const Instruction& instruction)
{
    writeOpcodeName(os, instruction.first);
    return os << '(' << instruction.second << ')';
}

std::ostream& printAction(std::ostream& os, const Action& action)
{
    for (const Instruction& instruction : action) {
        os << instruction << ' ';
    }
    return os;
}

std::ostream& writeActionList(std::ostream& os, const ActionList& list)
{
    for (const Action& action : list) {
        os << "\t\t\t";
        printAction(os, action);
        os << '\n';
    }
    return os;
}

} // namespace nkcam::manufacturer::trumpf::asl
