/*
 * Turns laser commands into NC actions and checks the rules for moves next to laser correction.
 * checkLaserCorrection starts a new result, passes the commands in order to translate and compares
 * neighbouring commands. translate appends the actions and hands moves to appendMovement, which
 * leaves out coordinates the machine already has. This rests on modal state shared between the
 * calls: mode, frame, last written coordinates, the rounding remainder in m_carry and the branch
 * state. Commands in a branch that never runs are still written, but do not change mode, frame or
 * remainder.
 */
#include <nkcam/manufacturer/trumpf/asl/actionlistgenerator.h>
#include <nkcam/manufacturer/trumpf/asl/valueform.h>
#include <nkcam/nkcamexception.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>
#include <type_traits>

namespace nkcam::manufacturer::trumpf::asl {

namespace {

constexpr double wordTolerance = 1e-4;
// At the end of a run of moves: far below any machine resolution, yet above
// the rounding noise of frame coordinates.
constexpr double endOfRunTolerance = 1e-10;
constexpr double shortSegmentBeforeLaserOff = 0.2;

// Also true for a value that is not a number, so that it reaches the NC text
// writer, which refuses it, instead of vanishing as an unchanged coordinate.
bool exceeds(double difference, double tolerance)
{
    return !(std::fabs(difference) <= tolerance);
}

// Frame coordinates of a sheet vector.
nkgeo::Vector2d frameVector(const nkgeo::CoordinateSystem2d& frame, double dx, double dy)
{
    // Multiplies by the transposed matrix, which for a pure rotation is the inverse. With a
    // quarter turn, rows (0, -1) and (1, 0), the sheet vector (1, 0) becomes (0, -1).
    const auto& m = frame.rotationMatrix;
    return { m(0, 0) * dx + m(1, 0) * dy, m(0, 1) * dx + m(1, 1) * dy };
}

// The sheet vector whose frame coordinates are v; none for a degenerate frame.
std::optional<nkgeo::Vector2d> sheetVector(const nkgeo::CoordinateSystem2d& frame, const nkgeo::Vector2d& v)
{
    const auto& m = frame.rotationMatrix;
    const double det = m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1);
    // The negated comparison also catches a determinant that is not a number. Dividing by such a
    // value or by 0 would carry infinities or NaN into m_carry.
    if (!(std::fabs(det) > 0.0)) {
        return std::nullopt;
    }
    return nkgeo::Vector2d { (m(1, 1) * v[0] - m(1, 0) * v[1]) / det, (m(0, 0) * v[1] - m(0, 1) * v[0]) / det };
}

nkgeo::Point2d framePoint(const nkgeo::CoordinateSystem2d& frame, const nkgeo::Point2d& p)
{
    const nkgeo::Vector2d v = frameVector(frame, p.x() - frame.origin[0], p.y() - frame.origin[1]);
    return { v[0], v[1] };
}

// The classic locale gives a decimal point and no digit grouping. The default float format drops
// trailing zeros, so 3.0 becomes "3".
std::string dimpleNumber(double value)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os.precision(16);
    os << value;
    return os.str();
}

Action single(Opcode opcode, Argument argument = {})
{
    return Action { Instruction { opcode, std::move(argument) } };
}

} // namespace

ActionListGenerator::ActionListGenerator(
    std::shared_ptr<const Commands> commands, std::string message, std::ostream* diagnostics, bool entryLabels)
    : m_commands(std::move(commands))
    , m_message(std::move(message))
    , m_diagnostics(diagnostics)
    , m_entryLabels(entryLabels)
{
}

// Makes the next move write both X and Y, because with these values empty neither mode can judge a
// coordinate as unchanged. m_carry is not cleared: a command that moves nothing leaves the machine
// just as far short of its target.
void ActionListGenerator::forgetPosition()
{
    m_position.reset();
    m_writtenX.reset();
    m_writtenY.reset();
}

// Keeps the assumed mode in step with the G90 and G91 words. A change inside a conditional branch
// is also remembered, because the machine may or may not make it. The flag is sticky: going to G91
// and back to G90 in one branch leaves it set.
void ActionListGenerator::setIncremental(bool incremental)
{
    if (!live()) {
        return;
    }
    if (m_branchState == BranchState::conditional && incremental != m_incremental) {
        m_modeChangedInConditional = true;
    }
    m_incremental = incremental;
}

void ActionListGenerator::setFrame(const nkgeo::CoordinateSystem2d& frame)
{
    // A frame set in a branch that never runs is never set on the machine.
    if (!live()) {
        return;
    }
    // The machine stays where it is: what it is short of its target is the
    // same sheet vector, written in the new frame.
    if (m_carry) {
        // Needs the old m_frame, so the assignment at the end must stay last. With a degenerate
        // old frame the remainder is dropped, and the next incremental move derives one from its
        // own start.
        const std::optional<nkgeo::Vector2d> sheet = sheetVector(m_frame, *m_carry);
        m_carry.reset();
        if (sheet) {
            m_carry = frameVector(frame, (*sheet)[0], (*sheet)[1]);
        }
    }
    m_frame = frame;
}

// Messages must end in a newline: the stream gets them as they are, while the log branch cuts the
// last character.
void ActionListGenerator::report(const std::string& message)
{
    if (m_diagnostics != nullptr) {
        *m_diagnostics << message;
    } else {
        spdlog::error("{}", message.substr(0, message.size() - 1));
    }
}

// Appends one action: the instructions attached to the move first, then path word, coordinates,
// arc centre and laser word. A segment of another type gets its attached instructions only, but
// the position still counts as reached.
void ActionListGenerator::appendMovement(const laser::Movement& movement)
{
    const nkgeo::d2::Segment& s = movement.segment;
    Action action = movement.attachedAction;
    const nkgeo::Point2d t = framePoint(m_frame, s.to);
    int path = 0;
    switch (s.type) {
    case nkgeo::d2::Segment::Type::line:
        path = 1;
        break;
    case nkgeo::d2::Segment::Type::arcCcw:
        path = 3;
        break;
    case nkgeo::d2::Segment::Type::arcCw:
        path = 2;
        break;
    default:
        break;
    }
    if (path != 0) {
        action.emplace_back(Opcode::G, path);
        if (m_incremental) {
            // The machine moves by the increments as printed, three fraction
            // digits each: every increment is printed exactly and what its
            // rounding left over goes into the next one, so the printed
            // increments add up to the printed positions. Where nothing has
            // told the machine where it stands, it is taken to stand at the
            // printed form of the move's start.
            nkgeo::Vector2d carry;
            // Example in X with a known position and nothing carried, in steps of 0.0004: the
            // first prints as 0, is left out and leaves 0.0004. The second gives dx = 0.0008, is
            // written as 0.001 and leaves -0.0002 for the third.
            if (m_carry) {
                carry = *m_carry;
            } else {
                const nkgeo::Point2d start = framePoint(m_frame, s.from);
                carry = { start.x() - printedValue(start.x()), start.y() - printedValue(start.y()) };
            }
            const nkgeo::Vector2d step = frameVector(m_frame, s.to.x() - s.from.x(), s.to.y() - s.from.y());
            const double dx = step[0] + carry[0];
            const double dy = step[1] + carry[1];
            const double px = printedValue(dx);
            const double py = printedValue(dy);
            // A value that is not a number compares unequal and is written,
            // for the NC text writer to refuse.
            const bool writeX = !m_position || px != 0.0;
            const bool writeY = !m_position || py != 0.0;
            if (writeX) {
                action.emplace_back(Opcode::X, MovementValue { px, MovementValue::Type::MODAL });
            }
            if (writeY) {
                action.emplace_back(Opcode::Y, MovementValue { py, MovementValue::Type::MODAL });
            }
            if (live()) {
                // An axis that was left out printed as 0, so its full dx or dy remains owed.
                m_carry = nkgeo::Vector2d { writeX ? dx - px : dx, writeY ? dy - py : dy };
            }
        } else {
            // The last move before anything else reaches its end exactly: what
            // the smaller steps before it dropped is written there at the latest.
            const double tolerance = m_endOfRun ? endOfRunTolerance : wordTolerance;
            // Compares with the last written value, not the last target, so small steps cannot add
            // up unnoticed. In mid-run with 10 written, a target of 10.00006 is skipped and a
            // following 10.00012 is written.
            const bool writeX = !m_writtenX || exceeds(t.x() - *m_writtenX, tolerance);
            const bool writeY = !m_writtenY || exceeds(t.y() - *m_writtenY, tolerance);
            if (writeX) {
                action.emplace_back(Opcode::X, MovementValue { t.x(), MovementValue::Type::MODAL });
            }
            if (writeY) {
                action.emplace_back(Opcode::Y, MovementValue { t.y(), MovementValue::Type::MODAL });
            }
            if (live()) {
                if (writeX) {
                    m_writtenX = t.x();
                }
                if (writeY) {
                    m_writtenY = t.y();
                }
                // Both optionals hold a value here, because an empty one forces its word out. The
                // remainder is kept in absolute mode too, so that a later G91 starts from the
                // printed position: a target of 10.0004 printed to three digits leaves 0.0004.
                m_carry = nkgeo::Vector2d { t.x() - printedValue(*m_writtenX), t.y() - printedValue(*m_writtenY) };
            }
        }
        if (s.isArc()) {
            const nkgeo::Vector2d c = frameVector(m_frame, s.center.x() - s.from.x(), s.center.y() - s.from.y());
            if (exceeds(c[0], wordTolerance)) {
                action.emplace_back(Opcode::I, MovementValue { c[0], MovementValue::Type::MODAL });
            }
            if (exceeds(c[1], wordTolerance)) {
                action.emplace_back(Opcode::J, MovementValue { c[1], MovementValue::Type::MODAL });
            }
        }
        if (movement.laserSuppressed) {
            action.emplace_back(Opcode::G, 823);
        } else if (movement.microjoint == 1) {
            action.emplace_back(Opcode::G, 821);
        } else if (movement.microjoint != 0) {
            action.emplace_back(Opcode::G, 824);
        }
    }
    m_result->push_back(std::move(action));
    // Must come after the coordinate decisions above, which ask whether a position was known
    // before this move.
    if (live()) {
        m_position = t;
    }
}

// Appends what one command needs and updates the modal state. Returns false only for Undef. Unless
// its branch clears forgets, a command makes the next move write both coordinates, so a new
// command type that cannot move the machine has to clear it explicitly to avoid the extra words.
bool ActionListGenerator::translate(const laser::ProgramItem& command)
{
    using namespace laser;
    ActionList& out = *m_result;
    bool forgets = true;
    bool translated = true;
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Movement>) {
                appendMovement(c);
                forgets = false;
            } else if constexpr (std::is_same_v<T, LaserOn>) {
                out.push_back(single(Opcode::TC_LASER_ON, ArgumentList { c.value1, c.textValue, c.value2, c.value3 }));
                forgets = false;
            } else if constexpr (std::is_same_v<T, LaserMachiningOn>) {
                out.push_back(
                    single(Opcode::TC_LASER_MACHINING_ON, ArgumentList { c.value1, c.text1, c.text2, c.text3 }));
                forgets = false;
            } else if constexpr (std::is_same_v<T, LaserOff>) {
                out.push_back(single(Opcode::TC_LASER_OFF, ArgumentList { c.mode }));
                if (m_entryLabels && live()) {
                    out.push_back(single(Opcode::COMMENT, std::string("ENTRY_LASER:")));
                }
                // Laser-off also ends the correction, which is why checkLaserCorrection saves the
                // flag before it calls translate.
                if (live()) {
                    m_laserCorrection = false;
                }
                forgets = false;
            } else if constexpr (std::is_same_v<T, LaserCorrection>) {
                if (c == LaserCorrection::T_NONE) {
                    out.push_back(single(Opcode::TC_LASERCORR_OFF, ArgumentList {}));
                } else if (c == LaserCorrection::T_LEFT) {
                    out.push_back(single(Opcode::TC_LASERCORR_ON, ArgumentList { std::string("T_LEFT") }));
                } else {
                    out.push_back(single(Opcode::TC_LASERCORR_ON, ArgumentList { std::string("T_RIGHT") }));
                }
                if (live()) {
                    m_laserCorrection = c != LaserCorrection::T_NONE;
                }
                forgets = false;
            } else if constexpr (std::is_same_v<T, PosLevel>) {
                out.push_back(single(Opcode::TC_POS_LEVEL, ArgumentList { c.level }));
            } else if constexpr (std::is_same_v<T, SheetThick>) {
                out.push_back(
                    single(Opcode::TC_SHEET_THICK, c.argument.empty() ? ArgumentList {} : ArgumentList { c.argument }));
            } else if constexpr (std::is_same_v<T, PartEnd>) {
                out.push_back(single(Opcode::TC_PART_END, ArgumentList { c.number }));
                forgets = false;
            } else if constexpr (std::is_same_v<T, GasOff>) {
                // Gas off means suppression on, so opcode and command names run opposite here and
                // for the two SyncPos commands.
                out.push_back(single(Opcode::TC_GAS_SUPPRESS_ON));
            } else if constexpr (std::is_same_v<T, GasOn>) {
                out.push_back(single(Opcode::TC_GAS_SUPPRESS_OFF));
            } else if constexpr (std::is_same_v<T, SyncPosOn>) {
                out.push_back(single(Opcode::TC_SYNC_POS_SUPPRESS_OFF));
            } else if constexpr (std::is_same_v<T, SyncPosOff>) {
                out.push_back(single(Opcode::TC_SYNC_POS_SUPPRESS_ON));
            } else if constexpr (std::is_same_v<T, Wait>) {
                out.push_back(single(Opcode::TC_WAIT, ArgumentList { 1, c.time }));
                forgets = false;
            } else if constexpr (std::is_same_v<T, WaitG4>) {
                out.push_back(Action { Instruction { Opcode::G, 4 }, Instruction { Opcode::F, c.time } });
                forgets = false;
            } else if constexpr (std::is_same_v<T, Relative>) {
                // forgets stays true for a mode change. Absolute moves depend on that, because
                // incremental moves do not update m_writtenX and m_writtenY.
                out.push_back(single(Opcode::G, 91));
                setIncremental(true);
            } else if constexpr (std::is_same_v<T, Absolute>) {
                out.push_back(single(Opcode::G, 90));
                setIncremental(false);
            } else if constexpr (std::is_same_v<T, Rotation>) {
                // Takes the angle from the first matrix column and turns it into degrees: a
                // quarter turn has (0, 1) there, atan2(1, 0) is about 1.5708 and the product is
                // 90. Only the angle is written, but setFrame takes over the origin as well.
                const double angle
                    = std::atan2(c.frame.rotationMatrix(1, 0), c.frame.rotationMatrix(0, 0)) * 57.29577951308232;
                out.push_back(Action { Instruction { Opcode::ROT, 0 }, Instruction { Opcode::RPL, angle } });
                setFrame(c.frame);
            } else if constexpr (std::is_same_v<T, Translation>) {
                out.push_back(Action { Instruction { Opcode::TRANS, 0 }, Instruction { Opcode::X, c.frame.origin[0] },
                    Instruction { Opcode::Y, c.frame.origin[1] } });
                setFrame(c.frame);
            } else if constexpr (std::is_same_v<T, Subroutine>) {
                if (c.call.empty() || !std::holds_alternative<std::string>(c.call.front().second)) {
                    throw Exception("A subroutine call needs the name of the sub-program as the text of its first "
                                    "instruction.");
                }
                out.push_back(single(Opcode::SUBROUTINE, std::get<std::string>(c.call.front().second)));
            } else if constexpr (std::is_same_v<T, Verbatim>) {
                out.push_back(c.action);
            } else if constexpr (std::is_same_v<T, If>) {
                if (c.kind == 2) {
                    if (c.condition.empty()) {
                        throw Exception("A conditional IF needs its condition as its first instruction.");
                    }
                    out.push_back(single(Opcode::IF, c.condition.front().second));
                } else {
                    // A branch decided in advance is still written, with a constant condition:
                    // kind 0 gives "1" and kind 1 gives "0".
                    out.push_back(single(Opcode::IF, std::string(c.kind == 0 ? "1" : "0")));
                }
                // The kind is cast straight to BranchState, so the enumerator values must keep
                // matching it.
                m_branchState = static_cast<BranchState>(c.kind == 0 || c.kind == 1 ? c.kind : 2);
                if (m_branchState == BranchState::conditional) {
                    // Saved before a command of the branch can change it; Else and EndIf return to
                    // this state.
                    m_beforeConditional = ModalState { m_incremental, m_laserCorrection, m_frame, m_carry };
                    m_modeChangedInConditional = false;
                }
            } else if constexpr (std::is_same_v<T, Else>) {
                out.push_back(single(Opcode::ELSE, ArgumentList {}));
                // The other branch of a conditional starts from the state before it.
                if (m_beforeConditional) {
                    m_incremental = m_beforeConditional->incremental;
                    m_laserCorrection = m_beforeConditional->laserCorrection;
                    m_frame = m_beforeConditional->frame;
                    m_carry = m_beforeConditional->carry;
                }
                const BranchState next = static_cast<BranchState>(c.kind == 0 || c.kind == 1 ? c.kind : 2);
                // An IF with a constant condition takes no snapshot, so a conditional ELSE takes
                // its own. Where one exists already, the mode-change flag is kept, because a
                // change in the first branch still matters after ENDIF.
                if (next == BranchState::conditional && !m_beforeConditional) {
                    m_beforeConditional = ModalState { m_incremental, m_laserCorrection, m_frame, m_carry };
                    m_modeChangedInConditional = false;
                }
                m_branchState = next;
            } else if constexpr (std::is_same_v<T, EndIf>) {
                out.push_back(single(Opcode::ENDIF, ArgumentList {}));
                m_branchState = BranchState::live;
                if (m_beforeConditional) {
                    const bool machineMayDiffer = m_modeChangedInConditional;
                    m_incremental = m_beforeConditional->incremental;
                    m_laserCorrection = m_beforeConditional->laserCorrection;
                    m_frame = m_beforeConditional->frame;
                    m_beforeConditional.reset();
                    m_modeChangedInConditional = false;
                    // Where the machine stands depends on whether the branch ran.
                    m_carry.reset();
                    // Whether the branch ran, the machine continues in the mode
                    // the generator now assumes.
                    if (machineMayDiffer) {
                        // With G90 in force before the IF and G91 inside it, G90 is written here,
                        // behind ENDIF, where both paths pass.
                        out.push_back(single(Opcode::G, m_incremental ? 91 : 90));
                    }
                }
            } else if constexpr (std::is_same_v<T, Undef>) {
                translated = false;
                forgets = false;
            } else if constexpr (std::is_same_v<T, Label>) {
                out.push_back(single(Opcode::TC_LABEL, ArgumentList { c.number }));
            } else if constexpr (std::is_same_v<T, DimpleBegin>) {
                // The point holds three separate values: x is the radius, y the depth and z the
                // transition.
                out.push_back(single(Opcode::COMMENT,
                    "((SCP-ApproachDimple-START)-{\"Radius\":\"" + dimpleNumber(c.point.x()) + "\",\"Depth\":\""
                        + dimpleNumber(c.point.y()) + "\",\"Transition\":\"" + dimpleNumber(c.point.z()) + "\"})"));
            } else if constexpr (std::is_same_v<T, DimpleEnd>) {
                out.push_back(single(Opcode::COMMENT, std::string("((SCP-ApproachDimple-END))")));
            } else if constexpr (std::is_same_v<T, ActivatePot>) {
                out.push_back(Action { Instruction { Opcode::M, 230 }, Instruction { Opcode::S0, std::string("0") } });
            } else if constexpr (std::is_same_v<T, DeactivatePot>) {
                out.push_back(Action { Instruction { Opcode::M, 230 }, Instruction { Opcode::S0, std::string("1") } });
            } else if constexpr (std::is_same_v<T, Feed>) {
                out.push_back(single(Opcode::F, c.feed));
            } else if constexpr (std::is_same_v<T, ActivateOilSpraying>) {
                out.push_back(single(Opcode::TC_LAS_FCT, ArgumentList { 61, 1 }));
            } else if constexpr (std::is_same_v<T, DeactivateOilSpraying>) {
                out.push_back(single(Opcode::TC_LAS_FCT, ArgumentList { 61, 0 }));
            } else if constexpr (std::is_same_v<T, Comment>) {
                out.push_back(single(Opcode::COMMENT, c.text));
            } else if constexpr (std::is_same_v<T, BeamSuppressOn>) {
                out.push_back(single(Opcode::TC_BEAM_SUPPRESS_ON));
            } else if constexpr (std::is_same_v<T, BeamSuppressOff>) {
                out.push_back(single(Opcode::TC_BEAM_SUPPRESS_OFF));
            }
        },
        command);
    if (forgets) {
        forgetPosition();
    }
    return translated;
}

// Translates the commands into a new m_result. Returns false at an Undef command or a broken
// correction rule, and m_result then holds what was written so far. Throws without a command list;
// an empty list gives true.
bool ActionListGenerator::checkLaserCorrection()
{
    m_result = std::make_shared<ActionList>();
    if (!m_message.empty()) {
        m_result->push_back(single(Opcode::MSG, ArgumentList { m_message }));
    }
    if (!m_commands) {
        throw Exception("The action list generator has no commands to translate.");
    }
    const Commands& commands = *m_commands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const laser::ProgramItem& c = commands[i];
        const bool correctionBefore = m_laserCorrection;
        // A move ends its run if the list ends or another kind of command follows. appendMovement
        // picks its tolerance by this flag, so it has to be set before translate.
        m_endOfRun = i + 1 == commands.size() || !std::holds_alternative<laser::Movement>(commands[i + 1]);
        const bool translated = translate(c);
        m_endOfRun = false;
        if (!translated) {
            return false;
        }
        // Commands in a branch that never runs have been written above but are exempt from the
        // checks below.
        if (m_branchState == BranchState::dead) {
            continue;
        }
        // A correction command, T_NONE included, must be followed directly by a straight move;
        // even a comment in between is an error. As the last command it passes.
        if (std::holds_alternative<laser::LaserCorrection>(c)) {
            if (i + 1 == commands.size()) {
                return true;
            }
            const auto* next = std::get_if<laser::Movement>(&commands[i + 1]);
            if (next == nullptr) {
                report("Error: lasercorr action follow by non-movement action.\n");
                return false;
            }
            if (next->segment.type != nkgeo::d2::Segment::Type::line) {
                report("Error: lasercorr action followed by circle arc segment.\n");
                return false;
            }
        } else if (std::holds_alternative<laser::LaserOff>(c) && correctionBefore) {
            // Walks back past other commands to the nearest earlier move and judges that one
            // alone; a length of exactly 0.2 passes. The decrement sits in the condition because j
            // is unsigned: for i = 3 the body sees 2, 1, 0, and for i = 0 it never runs.
            for (std::size_t j = i; j-- > 0;) {
                if (const auto* move = std::get_if<laser::Movement>(&commands[j])) {
                    if (move->segment.length < shortSegmentBeforeLaserOff) {
                        std::ostringstream message;
                        message.imbue(std::locale::classic());
                        message << "Error: segment of length less than " << shortSegmentBeforeLaserOff
                                << "mm immediately before TC_LASER_OFF with turned on laser correction.\n";
                        report(message.str());
                        return false;
                    }
                    break;
                }
            }
        }
    }
    return true;
}

} // namespace nkcam::manufacturer::trumpf::asl
