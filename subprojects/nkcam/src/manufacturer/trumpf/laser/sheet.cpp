/*
 * Writes a sheet's program item by item while tracking the machine state those items produce. The
 * emit functions go through addItem, which asks updateState whether an item changes anything and
 * drops it if not, so callers may request a state without checking it first. Calls run writeHead,
 * then writeStart, then the contours, then writeFinish, because the head stores the start and end
 * actions and writeStart stores the sub-program flag that the finish reads. Items passed straight
 * to append bypass the tracked state.
 */
#include <nkcam/manufacturer/trumpf/laser/programtransform.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

asl::Action single(asl::Opcode opcode, asl::Argument argument)
{
    return asl::Action { asl::Instruction { opcode, std::move(argument) } };
}

// Some opcodes take their value inside a list and others take it bare, so the callers below choose
// between this and a plain argument.
asl::Argument listOf(asl::ListElement element)
{
    return asl::ArgumentList { std::move(element) };
}

} // namespace

// A thickness of 2 or 3 gives 4 and one of 5 gives 6. The two cases meet at 3, so the level does
// not jump there.
double minimumPositionLevelFor(double thickness)
{
    // Also for a thickness that is not a number: the comparison fails and the level stays defined.
    return thickness > 3.0 ? thickness + 1.0 : 4.0;
}

Sheet::Sheet(LaserTechnology&& technology, std::shared_ptr<const PartHandler> handler,
    std::shared_ptr<const nkcam::laser::TiltAnalysis> tilt, std::shared_ptr<const SheetApproach> approachSettings,
    SheetContourData contours)
    : laserTechnology(std::move(technology))
    , partHandler(std::move(handler))
    , tiltAnalysis(std::move(tilt))
    , approach(std::move(approachSettings))
    , contourData(std::move(contours))
{
    // The handler is read without a null check from here on, so a missing one becomes an empty
    // handler with no contours. The tilt analysis and the approach settings are stored as given.
    if (!partHandler) {
        partHandler = std::make_shared<const PartHandler>();
    }
    minimumPositionLevel = minimumPositionLevelFor(laserTechnology.sheet.thickness);
    // The per-contour lists are all indexed by contour number and must keep this common length.
    const std::size_t n = partHandler->contours.size();
    labelledContours.assign(n, false);
    labelStepDone.assign(n, false);
    processedContours.assign(n, false);
    // -1 marks a contour without a tilt reference.
    tiltReference.assign(n, -1);
    cutIntervals.assign(n, {});
    cutEndSamples.assign(n, {});
    evaporateEndSamples.assign(n, {});
    cutPierceLog.assign(n, {});
    evaporatePierceLog.assign(n, {});
    cutLeadIns.assign(n, {});
    evaporateLeadIns.assign(n, {});
    // Contours without data are plain outer cuts without micro-joints.
    contourData.records.resize(n);
    contourData.microjoints.resize(n);
    contourData.kinds.resize(n, 0);
}

// Writes without consulting or changing the tracked state; an item that updateState follows should
// go through addItem instead.
void Sheet::append(ProgramItem item)
{
    m_sheet->items.push_back(std::move(item));
}

// Returns false for an item that would change nothing and otherwise records its effect. Test and
// update are one step, so it must run once per item written: a second call with the same GasOn
// would report it as redundant.
bool Sheet::updateState(const ProgramItem& item)
{
    return std::visit(
        [&](const auto& c) -> bool {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Movement>) {
                currentPosition = c.segment.to;
                return true;
            } else if constexpr (std::is_same_v<T, LaserOn>) {
                // Repeated only if the laser is on and value1, value3 and the table name all
                // match. value2 is not compared, so a LaserOn that differs in nothing else is
                // dropped.
                if (laserOn && c.value1 == activeTechnology && c.value3 == activeFourthArgument
                    && c.textValue == activeTableName) {
                    return false;
                }
                activeTechnology = c.value1;
                activeThirdArgument = c.value2;
                activeFourthArgument = c.value3;
                activeTableName = c.textValue;
                laserOn = true;
                return true;
            } else if constexpr (std::is_same_v<T, LaserMachiningOn>) {
                // Always written; the third and fourth arguments keep the values of the last
                // LaserOn.
                activeTechnology = c.value1;
                activeTableName = c.text1;
                laserOn = true;
                return true;
            } else if constexpr (std::is_same_v<T, LaserOff>) {
                // Lets callers ask for the laser to be off at any time: nothing is written if it
                // already is. The table name may stay, because the LaserOn test looks at laserOn
                // first.
                if (!laserOn) {
                    return false;
                }
                laserOn = false;
                activeTechnology = 0;
                activeThirdArgument = 0;
                activeFourthArgument = 0;
                laserCorrection = 0;
                return true;
            } else if constexpr (std::is_same_v<T, LaserCorrection>) {
                laserCorrection = static_cast<std::int32_t>(c);
                return true;
            } else if constexpr (std::is_same_v<T, PosLevel>) {
                // A NaN level equals nothing, so it passes this test and is replaced in addItem.
                if (c.level == positionLevel) {
                    return false;
                }
                positionLevel = c.level;
                return true;
            } else if constexpr (std::is_same_v<T, SheetThick>) {
                // With a spacing of 100 and the last check at (0, 0), a check at (60, 0) is
                // dropped, while one at (150, 0) is written and becomes the new reference. The
                // first check is always written, and a spacing of zero or less turns the filter
                // off.
                if (thicknessCheckSpacing > 0 && hasThicknessCheckPosition
                    && !(nkgeo::distance(lastThicknessCheckPosition, currentPosition) > thicknessCheckSpacing)) {
                    return false;
                }
                lastThicknessCheckPosition = currentPosition;
                hasThicknessCheckPosition = true;
                return true;
            } else if constexpr (std::is_same_v<T, GasOff>) {
                if (!gasOn) {
                    return false;
                }
                gasOn = false;
                return true;
            } else if constexpr (std::is_same_v<T, GasOn>) {
                if (gasOn) {
                    return false;
                }
                gasOn = true;
                return true;
            } else {
                return true;
            }
        },
        item);
}

// The gate for tracked items; the result tells whether something was written.
bool Sheet::addItem(const ProgramItem& item)
{
    if (!updateState(item)) {
        return false;
    }
    if (const auto* level = std::get_if<PosLevel>(&item); level != nullptr && !(level->level == level->level)) {
        // A level that is not a number would reach the machine as text it cannot read.
        PosLevel defined { minimumPositionLevel };
        // updateState has already stored the NaN, so the tracked level must be overwritten too, or
        // later comparisons would never match.
        positionLevel = defined.level;
        append(defined);
        return true;
    }
    append(item);
    return true;
}

void Sheet::emitComment(std::string text)
{
    addItem(Comment { std::move(text) });
}

void Sheet::emitVerbatim(asl::Action action)
{
    addItem(Verbatim { std::move(action) });
}

// -2 means that no part end is waiting. -1 is a real value, which writeFinish uses for the closing
// part end, so it must not serve as the empty mark.
void Sheet::emitPendingPartEnd()
{
    if (pendingPartEnd != -2) {
        addItem(PartEnd { pendingPartEnd });
        pendingPartEnd = -2;
    }
}

void Sheet::emitLaserOff(std::int32_t mode)
{
    addItem(LaserOff { mode });
}

void Sheet::emitLaserOn(std::int32_t technology, std::string tableName, std::int32_t third, std::int32_t fourth)
{
    addItem(LaserOn { technology, std::move(tableName), third, fourth });
}

// Does nothing while technology 2, 4 or 6 is active. After a LaserOff the active technology is 0,
// so the LaserOn is written then. The fourth argument is carried over from the current state.
void Sheet::emitLaserOnSix(std::string tableName)
{
    if (activeTechnology == 2 || activeTechnology == 4 || activeTechnology == 6) {
        return;
    }
    emitLaserOn(6, std::move(tableName), 0, activeFourthArgument);
}

// Limits the height to the range from the minimum level to 120. With a minimum of 4, a height of 3
// gives 4, 10 stays 10 and 200 gives 120. The upper limit is applied last and so wins over a
// minimum above it.
void Sheet::emitPosLevel(double height)
{
    const double wanted = height == height ? height : minimumPositionLevel;
    double level = std::min(std::max(wanted, minimumPositionLevel), 120.0);
    // Still a NaN only when both the height and the minimum are, since neither std::max nor
    // std::min removes it then.
    if (!(level == level)) {
        level = 120.0;
    }
    addItem(PosLevel { level });
}

void Sheet::emitGasOn()
{
    addItem(GasOn {});
}

// GasOff is dropped when the gas is already off, but the wait is written on every call.
void Sheet::emitGasOffAndWait()
{
    addItem(GasOff {});
    addItem(Wait { 0.15 });
}

void Sheet::emitSyncPosOn()
{
    addItem(SyncPosOn {});
}

void Sheet::emitSyncPosOff()
{
    addItem(SyncPosOff {});
}

void Sheet::emitMovement(
    const nkgeo::d2::Segment& segment, bool laserSuppressed, MicrojointKind microjointKind, const asl::Action& attached)
{
    // After a free movement no contour counts as current, so code that cuts a contour has to set
    // currentContour after its movements.
    currentContour = -1;
    Movement movement;
    movement.segment = segment;
    movement.laserSuppressed = laserSuppressed;
    movement.microjoint = microjointKind;
    movement.attachedAction = attached;
    addItem(movement);
    currentPosition = segment.to;
}

// Only the last segment carries the micro-joint kind, the earlier ones get 0. An empty path writes
// nothing.
void Sheet::emitPath(const nkgeo::d2::Path& path, bool laserSuppressed, MicrojointKind lastMicrojointKind)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        emitMovement(path[i], laserSuppressed, i + 1 == path.size() ? lastMicrojointKind : 0, asl::Action {});
    }
}

// An empty text leaves out the message, but the M 0 is still written.
void Sheet::emitMessageAndStop(const std::string& text)
{
    if (!text.empty()) {
        emitVerbatim(single(asl::Opcode::MSG, "\"" + text + "\""));
    }
    emitVerbatim(single(asl::Opcode::M, 0));
}

// Travels to a contour's label point and writes the label, at most once per contour.
void Sheet::emitLabelOnce(std::uint32_t contour)
{
    // A flag of 0 passes the request on to another contour, so several contours can share one
    // label. These two lists are not resized in the constructor, hence the size checks.
    if (contour < contourData.labelFlags.size() && contourData.labelFlags[contour] == 0
        && contour < contourData.labelContours.size()) {
        contour = contourData.labelContours[contour];
    }
    // Tested after the redirection, so it is the contour that owns the label that counts as
    // labelled.
    if (contour >= labelledContours.size() || labelledContours[contour]) {
        return;
    }
    const std::int32_t number = contourData.records.at(contour).labelNumber;
    // -2 means that the contour has no label. Like a number without a record, it returns without
    // marking the contour.
    if (number == -2) {
        return;
    }
    const auto record = std::find_if(contourData.labelRecords.begin(), contourData.labelRecords.end(),
        [&](const LabelRecord& r) { return r.number == number; });
    if (record == contourData.labelRecords.end()) {
        return;
    }
    // The movement below is not marked as suppressed, so the laser has to be off before it.
    if (laserOn) {
        emitLaserOff(3);
    }
    emitMovement(nkgeo::d2::Segment(currentPosition, record->point), false, 0, asl::Action {});
    addItem(Label { number });
    labelledContours[contour] = true;
}

// Starts the item list afresh and writes the fixed opening commands. The tracked state is not
// reset here, so values left from earlier items still decide what addItem drops.
void Sheet::writeHead(const ProgramFrameSettings& settings)
{
    m_sheet->items.clear();

    emitVerbatim(single(asl::Opcode::G, 71));
    addItem(Feed { 282000.0 });
    emitVerbatim(single(asl::Opcode::TC_MICROJOINT, listOf(settings.microjointName)));
    emitVerbatim(single(asl::Opcode::TC_PCS_PIERCE, 1));
    emitVerbatim(single(asl::Opcode::TC_POS_LEVEL, listOf(headPositionLevel)));
    emitVerbatim(single(asl::Opcode::TC_POS_MODE, listOf(0)));
    emitVerbatim(single(asl::Opcode::TC_SHEET_TECH, listOf(settings.sheetTechnologyName)));
    emitVerbatim(single(asl::Opcode::TC_SHEET_LOAD, listOf(settings.sheetLoadName)));
    applyVendorExtraData(settings);
    // Both instructions form one action and therefore a single Verbatim item.
    emitVerbatim(asl::Action { asl::Instruction { asl::Opcode::G, 90 }, asl::Instruction { asl::Opcode::G, 1 } });
}

// Keeps the start and end actions for writeStart and writeFinish, which is why the head has to be
// written first. The measuring command appears only when a name is set.
void Sheet::applyVendorExtraData(const ProgramFrameSettings& settings)
{
    startActions = settings.startActions;
    endActions = settings.endActions;
    if (!settings.sheetMeasuringName.empty()) {
        emitVerbatim(single(asl::Opcode::TC_SHEET_MEASURE, listOf(settings.sheetMeasuringName)));
    }
    // Written as Comment items, not as verbatim actions.
    emitComment("GOTOF ENTRY_LASER");
    emitComment("ENTRY_LASER:");
}

void Sheet::writeStart(bool subProgram)
{
    subProgramFlag = subProgram;
    for (const asl::Action& action : startActions) {
        append(Verbatim { action });
    }
    // The Relative here is matched by the Absolute in writeFinish, which depends on the same flag.
    if (subProgram) {
        append(Relative {});
    }
}

void Sheet::writeFinish()
{
    // The level is raised before the LaserOff because the test needs the laser still marked as on.
    if (subProgramFlag && laserOn) {
        emitPosLevel(120.0);
    }
    emitLaserOff(3);
    emitPendingPartEnd();
    // Merging runs after the last movement item and before the end actions are added. It works on
    // the whole list, so indices into the items taken earlier may no longer fit.
    mergeMovements(*m_sheet);
    for (const asl::Action& action : endActions) {
        append(Verbatim { action });
    }
    if (subProgramFlag) {
        append(Absolute {});
        emitVerbatim(single(asl::Opcode::G, 1));
        emitVerbatim(single(asl::Opcode::M, 17));
    } else {
        // A main program closes with a part end of its own after the pending one: with 7 pending,
        // the order is PartEnd 7, the end actions, TC_LASER_OFF, PartEnd -1 and M 30.
        append(Verbatim { single(asl::Opcode::TC_LASER_OFF, listOf(2)) });
        pendingPartEnd = -1;
        emitPendingPartEnd();
        emitVerbatim(single(asl::Opcode::M, 30));
    }
}

} // namespace nkcam::manufacturer::trumpf::laser
