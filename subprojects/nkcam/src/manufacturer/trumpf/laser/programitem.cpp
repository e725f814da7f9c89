/*
 * Turns program items into readable text, one form per variant alternative. writeSheetProgram
 * prints the sheet header and hands the items to printCommands, which calls writeProgramItem for
 * each. That function takes the label by variant index and then visits the item to add its values.
 * Numbers follow the formatting the caller has set on the stream, because nothing here changes it.
 */
#include <nkgeo/d2/text.h>
#include <nkgeo/valueops.h>

#include <nkcam/manufacturer/trumpf/asl/actionlisttext.h>
#include <nkcam/manufacturer/trumpf/laser/programitem.h>
#include <nkcam/manufacturer/trumpf/laser/sheetprogram.h>

#include <array>
#include <ostream>
#include <type_traits>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// Indexed by ProgramItem::index(), so the entries must stand in the order of the variant's
// alternatives: index 0 gives MOVEMENT and index 34 BEAM_SUPPRESS_OFF. An alternative added or
// moved in the variant needs the same change here, otherwise items print under a wrong label or
// read past the table.
constexpr std::array<const char*, 35> labels { "MOVEMENT", "LASERON", "LASERMACHININGON", "LASEROFF", "LASERCORR",
    "POSLEVEL", "SHEETTHICK", "PARTEND", "GASOFF", "GASON", "SYNCPOSON", "SYNCPOSOFF", "WAIT", "WAITG4", "RELATIVE",
    "ABSOLUTE", "ROTATION", "TRANSLATION", "SUBROUTINE", "VERBATIM", "IF", "ELSE", "ENDIF", "UNDEF", "LABEL",
    "DIMPLE_BEGIN", "DIMPLE_END", "ACTIVATE_POT", "DEACTIVATE_POT", "FEED", "ACTIVATE_OILSPRAYING",
    "DEACTIVATE_OILSPRAYING", "COMMENT", "BEAM_SUPPRESS_ON", "BEAM_SUPPRESS_OFF" };

// True when T is exactly one of U; it lets types with the same member name share a branch below.
template <class T, class... U> constexpr bool isOneOf = (std::is_same_v<T, U> || ...);

// Wraps the action's own text in the label and parentheses, for the items whose payload is a whole
// action.
void writeAction(std::ostream& os, const char* label, const asl::Action& action)
{
    os << label << '(';
    asl::printAction(os, action);
    os << ')';
}

} // namespace

namespace action {
namespace {

// One line per command: two tabs, then the command's form.
void printCommands(std::ostream& os, const std::vector<ProgramItem>& commands)
{
    for (const ProgramItem& item : commands) {
        os << "\t\t";
        writeProgramItem(os, item);
        os << '\n';
    }
}

} // namespace
} // namespace action

const char* programItemLabel(const ProgramItem& item)
{
    // A valueless item has the index variant_npos, which must not reach the table lookup.
    if (item.valueless_by_exception()) {
        // std::visit refuses a valueless item with its own reason.
        std::visit([](const auto&) {}, item);
        // Not reached, as the visit above has already thrown; it makes plain that this branch
        // never goes on to the lookup.
        throw std::bad_variant_access();
    }
    return labels[item.index()];
}

std::ostream& writeProgramItem(std::ostream& os, const ProgramItem& item)
{
    // Fetched before any output, so a valueless item throws without leaving half a line in the
    // stream.
    const char* label = programItemLabel(item);
    std::visit(
        [&os, label](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branches are chosen at compile time, so each may use members that the other
            // alternatives lack. A type belongs in an earlier branch only if it has the members
            // printed there.
            if constexpr (std::is_same_v<T, Movement>) {
                os << "MOVEMENT: ";
                if (v.laserSuppressed) {
                    os << "laser supressed, ";
                }
                // Just 1 and 2 have a prefix; 0 and any other kind print the segment alone.
                if (v.microjoint == 1) {
                    os << "machine-microjointed, ";
                } else if (v.microjoint == 2) {
                    os << "nanojointed, ";
                }
                os << v.segment;
            } else if constexpr (std::is_same_v<T, LaserOn>) {
                // The text comes first although value1 is the leading criterion elsewhere: value1
                // 1, text T, value2 0 and value3 400 print as LASERON("T", 1, 0, 400).
                os << "LASERON(\"" << v.textValue << "\", " << v.value1 << ", " << v.value2 << ", " << v.value3 << ')';
            } else if constexpr (std::is_same_v<T, LaserMachiningOn>) {
                os << "LASERMACHININGON(\"" << v.text1 << "\", " << v.value1 << ", \"" << v.text2 << "\", \"" << v.text3
                   << "\")";
            } else if constexpr (std::is_same_v<T, LaserOff>) {
                os << label << '(' << v.mode << ')';
            } else if constexpr (isOneOf<T, PartEnd, Label>) {
                os << label << '(' << v.number << ')';
            } else if constexpr (std::is_same_v<T, LaserCorrection>) {
                os << "LASERCORR(";
                // There is no default branch, so a value outside the three enumerators would print
                // empty parentheses.
                switch (v) {
                case LaserCorrection::T_NONE:
                    os << "T_NONE";
                    break;
                case LaserCorrection::T_LEFT:
                    os << "T_LEFT";
                    break;
                case LaserCorrection::T_RIGHT:
                    os << "T_RIGHT";
                    break;
                }
                os << ')';
            } else if constexpr (std::is_same_v<T, PosLevel>) {
                os << label << '(' << v.level << ')';
            } else if constexpr (isOneOf<T, Wait, WaitG4>) {
                os << label << '(' << v.time << ')';
            } else if constexpr (std::is_same_v<T, Feed>) {
                os << label << '(' << v.feed << ')';
            } else if constexpr (isOneOf<T, Rotation, Translation>) {
                os << label << '(' << v.frame << ')';
            } else if constexpr (std::is_same_v<T, Subroutine>) {
                writeAction(os, label, v.call);
            } else if constexpr (std::is_same_v<T, Verbatim>) {
                writeAction(os, label, v.action);
            } else if constexpr (std::is_same_v<T, If>) {
                writeAction(os, label, v.condition);
            } else if constexpr (std::is_same_v<T, DimpleBegin>) {
                os << label << '(' << v.point.x() << ", " << v.point.y() << ", " << v.point.z() << ')';
            } else if constexpr (std::is_same_v<T, Comment>) {
                os << "COMMENT(\"" << v.text << "\")";
            } else {
                // Alternatives without a branch of their own print as a bare label, such as GASON.
                // A new alternative also lands here without a compile error, so its values stay
                // out of the text until it gets a branch.
                os << label;
            }
        },
        item);
    return os;
}

std::ostream& writeSheetProgram(std::ostream& os, const SheetProgram& program)
{
    os << "Sheet:\n\tsheetLoad \"" << program.sheetLoad << "\"\n\tsheetTech \"" << program.sheetTech
       << "\"\n\tActions:\n";
    action::printCommands(os, program.items);
    return os;
}

} // namespace nkcam::manufacturer::trumpf::laser
