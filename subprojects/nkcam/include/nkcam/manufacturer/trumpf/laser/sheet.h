#pragma once
// The builder of one sheet's laser program. It writes the program head, the
// start and the finish, and passes every item through a model of the
// machine state so that switches that change nothing never reach the program.

#include <nkgeo/d2/path.h>

#include <nkcam/laser/parthandler.h>
#include <nkcam/laser/tiltanalysis.h>
#include <nkcam/manufacturer/trumpf/asl/actionlist.h>
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/sheetprogram.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

struct ProgramFrameSettings {
    std::string sheetLoadName = "SHL-1";
    std::string sheetTechnologyName = "SHT-1";
    std::string microjointName = "MIJO-1";
    // Empty: the program measures no sheet.
    std::string sheetMeasuringName;
    std::vector<asl::Action> startActions;
    std::vector<asl::Action> endActions;
};

class Sheet {
public:
    // An empty part handler handle stands for a sheet without parts.
    Sheet(LaserTechnology&& laserTechnology, std::shared_ptr<const nkcam::laser::PartHandler> partHandler,
        std::shared_ptr<const nkcam::laser::TiltAnalysis> tiltAnalysis);
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    // The result, shared with the caller.
    std::shared_ptr<SheetProgram> sheet() const { return m_sheet; }

    void writeHead(const ProgramFrameSettings& settings);
    void writeStart(bool subProgram);
    void writeFinish();

    // Appends the item when it changes the machine state or must always be written; true when appended.
    bool emitAction(const ProgramItem& item);
    void emitComment(std::string text);
    void emitVerbatim(asl::Action action);
    void emitPendingPartEnd();
    void emitLaserOff(std::int32_t mode);
    void emitLaserOn(std::int32_t technology, std::string tableName, std::int32_t third, std::int32_t fourth);
    void emitLaserOnSix(std::string tableName);
    // Clamped to [minimumPositionLevel, 120]; a height that is not a number is the minimum.
    void emitPosLevel(double height);
    void emitGasOn();
    void emitGasOffAndWait();
    void emitSyncPosOn();
    void emitSyncPosOff();
    void emitMovement(const nkgeo::d2::Segment& segment, bool laserSuppressed, MicrojointKind microjointKind,
        const asl::Action& attached);
    void emitPath(const nkgeo::d2::Path& path, bool laserSuppressed, MicrojointKind lastMicrojointKind);
    void emitMessageAndStop(const std::string& text);

    // Both coordinates at least 0 and below the sheet size rounded to whole millimetres.
    bool isOnSheet(std::int64_t x, std::int64_t y) const;
    // Off the sheet or within 4.99 mm of an edge.
    bool isOutsideInnerMargin(const nkgeo::Point2d& p) const;
    // More than 2.99 mm beyond an edge.
    bool isOutsideOuterMargin(const nkgeo::Point2d& p) const;
    // The head rides higher over longer paths: the minimum level up to 100 mm, 40 mm from 500 mm on.
    double positionLevelForLength(const nkgeo::d2::Path& path) const;

    LaserTechnology laserTechnology;
    std::shared_ptr<const nkcam::laser::PartHandler> partHandler;
    std::shared_ptr<const nkcam::laser::TiltAnalysis> tiltAnalysis;

    double headPositionLevel = 120.0;
    std::int32_t currentContour = -1;
    double minimumPositionLevel = 4.0;
    nkgeo::Point2d currentPosition { 0.0, 0.0 };
    bool laserOn = false;
    bool gasOn = true;
    std::int32_t activeTechnology = 0;
    std::int32_t activeThirdArgument = 0;
    std::int32_t activeFourthArgument = 0;
    std::string activeTableName;
    double positionLevel = -1.0;
    std::int32_t laserCorrection = 0;
    std::int32_t pendingPartEnd = -2;
    double thicknessCheckSpacing = -1.0;
    nkgeo::Point2d lastThicknessCheckPosition { 0.0, 0.0 };
    bool hasThicknessCheckPosition = false;
    std::vector<bool> labelledContours;
    std::vector<asl::Action> startActions;
    std::vector<asl::Action> endActions;
    bool subProgramFlag = false;

private:
    // Appends without the state filter and without changing the state.
    void append(ProgramItem item);

    std::shared_ptr<SheetProgram> m_sheet = std::make_shared<SheetProgram>();
};

// The movements moved by v, without laser-correction switches.
std::vector<ProgramItem> translatedWithoutCorrection(std::vector<ProgramItem> actions, const nkgeo::Vector2d& v);

// The lowest position level of the head over a sheet of this thickness.
double minimumPositionLevelFor(double thickness);

} // namespace nkcam::manufacturer::trumpf::laser
