#pragma once
// Reads the NC text that TextCodeGrammar writes back into an action list.
//
// The text form loses what the statements do not write (the arguments of
// keywords, the quotes of plain elements, the kind of a whole real), so the
// reader settles each statement on one reading: keywords carry the int 0; a
// number with a point is a double, or a MODAL movement value after X, Y, Z,
// I and J; "=AC(" and "=IC(" give movement values; the argument of a call is
// a list unless it is a single unquoted text, which stays a string; ";" takes
// the rest of the line as a comment and "DEF " as a declaration; a bare text
// that is no other statement is an EQUATION when it holds "=", else the name
// of a SUBROUTINE. Anything else (an unknown call, a malformed number, an
// unbalanced parenthesis or quote, a line longer than maxNcLineLength) is an
// nkcam::Exception naming the line.

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

#include <cstddef>
#include <string_view>

namespace nkcam::manufacturer::trumpf::asl {

inline constexpr std::size_t maxNcLineLength = 256 * 1024;

// The text from "START_TEXT" to "STOP_TEXT"; lines end in CR LF or LF.
ActionList readNcText(std::string_view text);

} // namespace nkcam::manufacturer::trumpf::asl
