#pragma once
// Reads the NC text that TextCodeGrammar writes back into an action list.
//
// The text form loses what the statements do not write (the arguments of
// keywords, the quotes of plain elements, the kind of a whole real), and many
// texts are the statement of more than one action: a sub-program call, an
// equation and every text argument are copied unchanged. The reader settles
// each statement on one reading that the writer writes back byte for byte:
// keywords carry the int 0; a number in the form the writer prints is an int,
// a double, or a MODAL movement value after X, Y, Z, I and J; "=AC(" and
// "=IC(" give movement values; an address followed by a list of quoted texts
// and numbers takes that list; the argument of a call is a list when it reads
// as one under the call's rule, else the text itself; ";" takes the rest of
// the line as a comment, "DEF " as a declaration, and "IF " the next
// statement as a condition. Anything else (an empty statement too) is a bare
// text: an EQUATION when it holds "=", else the name of a SUBROUTINE.
// Statements end at a blank outside quotes and parentheses, or at the next
// blank where those do not balance.
//
// What the writer never writes is an nkcam::Exception naming the line: a
// section without "START_TEXT" or "STOP_TEXT", text after "STOP_TEXT", a line
// without its number and a blank, a line longer than maxNcLineLength.

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

#include <cstddef>
#include <string_view>

namespace nkcam::manufacturer::trumpf::asl {

inline constexpr std::size_t maxNcLineLength = 256 * 1024;

// The text from "START_TEXT" to "STOP_TEXT"; lines end in CR LF or LF.
ActionList readNcText(std::string_view text);

} // namespace nkcam::manufacturer::trumpf::asl
