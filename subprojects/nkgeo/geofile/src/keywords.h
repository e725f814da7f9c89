/*
 * Defines the fixed words of the file format, and the wording used in error reports, as
 * compile-time constants. The line reader compares markers with whole tokens and the writing side
 * emits the same constants, so altering a marker changes both sides at once and files with the old
 * text are no longer recognised. Section ids are kept without their prefix, which readSectionStart
 * strips and writeSectionStart adds.
 */
#pragma once
// The markers, section ids, record keywords and context words of the GEO format, shared by
// the reading and the writing side.

#include <string_view>

namespace TnGeo::keywords {

inline constexpr std::string_view sectionPrefix = "#~";
inline constexpr std::string_view headerStart = "#~1";
// Does not begin with sectionPrefix: its second character is '#', so expectText would refuse it
// there.
inline constexpr std::string_view blockEnd = "##~~";
// Begins with the text of headerStart, so only a whole-token comparison tells the two apart.
inline constexpr std::string_view headerExtension = "#~11";
inline constexpr std::string_view headerEnd = "#~END";
inline constexpr std::string_view fileEnd = "#~EOF";

inline constexpr std::string_view partId = "3";
inline constexpr std::string_view informationId = "30";
// Carries the prefix itself, so it must not go through writeSectionStart, which would write
// #~#~TTINFO_END.
inline constexpr std::string_view informationEnd = "#~TTINFO_END";
// Without the prefix: writeSectionStart turns 31 into the line #~31, and readSectionStart returns
// 31 from it.
inline constexpr std::string_view pointListId = "31";
inline constexpr std::string_view pointRecord = "P";
// Starts with the character isAtBar tests, so one character of look-ahead can spot it.
inline constexpr std::string_view recordEnd = "|~";
inline constexpr std::string_view elementsId = "32";
inline constexpr std::string_view contourId = "33";
inline constexpr std::string_view contourElementsId = "331";
inline constexpr std::string_view contourSecondElementsId = "332";
inline constexpr std::string_view contourEnd = "KONT_END";
inline constexpr std::string_view partCopyId = "34";
inline constexpr std::string_view textInfoStart = "#~TEXTINFO";
inline constexpr std::string_view textInfoEnd = "###~TEXTINFO";
inline constexpr std::string_view subpartId = "35";
inline constexpr std::string_view subpartEnd = "SUB_END";
inline constexpr std::string_view attributesId = "36";
inline constexpr std::string_view attributeRecord = "ATT";
inline constexpr std::string_view attributesEnd = "#~ATTRIBUTE_END";
inline constexpr std::string_view bendingId = "37";
inline constexpr std::string_view bendingElementsId = "371";
inline constexpr std::string_view bendingEnd = "BIEG_END";
inline constexpr std::string_view bendAttributesId = "38";
inline constexpr std::string_view bendAttributeRecord = "BATT";
inline constexpr std::string_view bendAttributesEnd = "#~BEND_ATTRIBUTE_END";
// Not the same token as headerEnd, which has the prefix.
inline constexpr std::string_view partEnd = "END";

inline constexpr std::string_view pointKeyword = "PKT";
inline constexpr std::string_view lineKeyword = "LIN";
inline constexpr std::string_view chamferKeyword = "CHA";
inline constexpr std::string_view circleKeyword = "CIR";
inline constexpr std::string_view arcKeyword = "ARC";
inline constexpr std::string_view filletKeyword = "FIL";
inline constexpr std::string_view constructionLineKeyword = "CLIN";
inline constexpr std::string_view constructionCircleKeyword = "CCIR";
inline constexpr std::string_view arrowKeyword = "LED";
inline constexpr std::string_view quadKeyword = "QUAD";
inline constexpr std::string_view textKeyword = "TXT";

// Put into failure messages to name what was expected; not part of the file's text.
inline constexpr std::string_view sectionStartWord = "section start";
inline constexpr std::string_view sectionEndWord = "section end";
inline constexpr std::string_view sectionWord = "section";
inline constexpr std::string_view pointWord = "point";
inline constexpr std::string_view attributeWord = "attribute";
inline constexpr std::string_view elementEndWord = "element end";
inline constexpr std::string_view unexpectedEnd = "Unexpected end of file.";

// Attribute and number lists read at most this many values, whatever count the file gives.
inline constexpr int maxListValues = 16384;

} // namespace TnGeo::keywords
