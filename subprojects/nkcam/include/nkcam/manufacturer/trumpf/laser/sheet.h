#pragma once
// The builder of one sheet's laser program. It writes the program head, the
// start and the finish, and passes every item through a model of the
// machine state so that switches that change nothing never reach the program.

#include <nkgeo/d1/interval.h>
#include <nkgeo/d2/path.h>

#include <nkcam/laser/tiltanalysis.h>
#include <nkcam/manufacturer/trumpf/asl/actionlist.h>
#include <nkcam/manufacturer/trumpf/laser/cutpasses.h>
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/microjoint.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>
#include <nkcam/manufacturer/trumpf/laser/sheetapproach.h>
#include <nkcam/manufacturer/trumpf/laser/sheetcontour.h>
#include <nkcam/manufacturer/trumpf/laser/sheetgaps.h>
#include <nkcam/manufacturer/trumpf/laser/sheetobstacles.h>
#include <nkcam/manufacturer/trumpf/laser/sheetprogram.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

struct MicrojointInterval {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    MicrojointKind kind = 0;
    friend bool operator==(const MicrojointInterval&, const MicrojointInterval&) = default;
};

// Where the label of a part is written, by label number.
struct LabelRecord {
    nkgeo::Point2d point;
    std::int32_t number = -2;
};

// Per contour of the part handler, what the builder needs beyond its outline.
struct SheetContourData {
    std::vector<ContourRecord> records;
    std::vector<std::vector<Microjoint>> microjoints;
    // Kind 1 contours are held in place.
    std::vector<std::uint8_t> kinds;
    // A contour whose label flag is zero is labelled through the contour its
    // label contour names; a contour beyond the tables labels itself.
    std::vector<std::uint8_t> labelFlags;
    std::vector<std::uint32_t> labelContours;
    std::vector<LabelRecord> labelRecords;
    // Per contour, the contours whose cuts its exit movement must keep clear of.
    std::vector<std::vector<std::uint32_t>> relatedContours;
};

struct ContourPass {
    double radius = 0.0;
    std::uint8_t mode = 0; // 0 cut, 1 evaporate, 2 dot mark, 3 circle
};

struct IntervalCutRequest {
    MicrojointKind kind = 0;
    bool forward = true;
    bool directTravel = false;
    std::int32_t leadOutChoice = -1;
    std::int32_t leadInChoice = -1;
    bool merged = false;
    double minimumTravelLevel = 0.0;
    OffsetRequest offsetRequest;
    // A lead-in described by the caller.
    std::optional<ApproachSetting> approach;
};

struct ContourCutOptions {
    std::int32_t finalIndex = 0;
    bool forward = true;
    std::int32_t startRange = -1;
    bool withExitPath = false;
    OffsetRequest offsetRequest;
    bool cutFromInside = false;
    // Per range, a lead-in described by the caller; ranges beyond the list have none.
    std::vector<std::optional<ApproachSetting>> approaches;
};

class Sheet {
public:
    // An empty part handler handle stands for a sheet without parts.
    Sheet(LaserTechnology&& laserTechnology, std::shared_ptr<const PartHandler> partHandler,
        std::shared_ptr<const nkcam::laser::TiltAnalysis> tiltAnalysis,
        std::shared_ptr<const SheetApproach> approach = {}, SheetContourData contourData = {});
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    // The result, shared with the caller.
    std::shared_ptr<SheetProgram> sheet() const { return m_sheet; }

    void writeHead(const ProgramFrameSettings& settings);
    // Takes over the start and end actions, writes the measuring program when
    // there is one and the jump to the laser entry.
    void applyVendorExtraData(const ProgramFrameSettings& settings);
    void writeStart(bool subProgram);
    void writeFinish();

    // Appends the item when it changes the machine state or must always be written; true when appended.
    bool addItem(const ProgramItem& item);
    // The same filter under the name the emit operations use.
    bool emitAction(const ProgramItem& item) { return addItem(item); }
    // Takes the item's effect on the recorded machine state; false when the item changes nothing and is dropped.
    bool updateState(const ProgramItem& item);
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
    // Moves to the label point of the contour's part and writes its label, once per labelled contour.
    void emitLabelOnce(std::uint32_t contour);

    // Both coordinates at least 0 and below the sheet size rounded to whole millimetres.
    bool isOnSheet(std::int64_t x, std::int64_t y) const;
    // Off the sheet or within 4.99 mm of an edge.
    bool isOutsideInnerMargin(const nkgeo::Point2d& p) const;
    // More than 2.99 mm beyond an edge.
    bool isOutsideOuterMargin(const nkgeo::Point2d& p) const;
    // The head rides higher over longer paths: the minimum level up to 100 mm, 40 mm from 500 mm on.
    double positionLevelForLength(const nkgeo::d2::Path& path) const;

    // Cuts the ranges of one contour in one pass; false when a stretch could not be cut.
    bool cutContour(std::string_view technology, std::uint32_t contour, const nkgeo::d1::IntervalVector& ranges,
        const ContourPass& pass, std::int32_t finalIndex, bool forward, std::int32_t startRange, bool withExitPath);
    bool processContour(std::string_view technology, std::uint32_t contour, const nkgeo::d1::IntervalVector& ranges,
        const ContourPass& pass, const ContourCutOptions& options);
    // With a per-joint width each joint is as wide as the step-table width plus the kerf at its position.
    std::vector<MicrojointInterval> microjointIntervals(std::string_view technology, std::uint32_t contour, double kerf,
        bool kerfZero, bool perJointWidth = false) const;
    // The move away from the contour after its cut from the reference point, shortened from its end
    // until it keeps clear of what is cut and of pieces that may tip; none when too little is left.
    std::optional<nkgeo::d2::Path> exitPath(
        std::string_view technology, std::uint32_t contour, const nkgeo::Point2d& reference) const;
    bool cutInterval(std::string_view technology, std::uint32_t contour, nkgeo::d1::IndexInterval interval,
        const ContourPass& pass, std::int32_t finalIndex, const IntervalCutRequest& request);
    // cutInterval with the request given field by field, without an offset request.
    bool cutIntervalWith(std::string_view technology, std::uint32_t contour, nkgeo::d1::IndexInterval interval,
        const ContourPass& pass, std::int32_t finalIndex, MicrojointKind kind, bool forward, bool directTravel,
        std::int32_t leadOutChoice, std::int32_t leadInChoice, std::optional<ApproachSetting> approach, bool merged,
        double minimumTravelLevel);
    // A stretch longer than 5 mm started from inside: its first 5 mm cut backwards, then forwards as a
    // free path, then the rest.
    bool cutFromInside(std::string_view technology, std::uint32_t contour, nkgeo::d1::IndexInterval gap,
        const ContourPass& pass, std::uint32_t finalIndex, const IntervalCutRequest& request);
    // How much shorter than its whole outline a contour cut in one go is cut,
    // in mm: only with the allowance on, on N2 cuts of steels, by thickness and
    // net area; 0 for held contours and round holes.
    double endAllowance(std::uint32_t contour, std::int32_t gasType) const;
    // The fourth laser-on argument of a contour class: 300/200/100 for the cut, 310/210/110 for its lead-in.
    static std::int32_t laserOnCode(std::int32_t contourClass, bool leadIn);
    // The point feature of a dot (mode 2) or circle (mode 3) pass at p; false, writing nothing, for other modes.
    bool markPoint(std::string_view technology, const nkgeo::Point2d& p, const ContourPass& pass, bool direct,
        double minimumTravelLevel);
    // Measures the sheet thickness at p, moved 5 mm inside the sheet when it lies in the border zone or off the sheet.
    void measureThicknessAt(nkgeo::Point2d p, std::int32_t gasType);
    // Writes the path with the first (500) or second (600) marking technology; 400 in passes other than the cut.
    bool markPath500(std::string_view technology, const nkgeo::d2::Path& path, const ContourPass& pass);
    bool markPath600(std::string_view technology, const nkgeo::d2::Path& path, const ContourPass& pass);
    // Cuts a free path: pierces with the lead-in kind of the contour class, switches between the
    // inside (5) and border-zone (6) technologies along it and keeps its ends for later joins.
    // False, writing nothing, when the lead-in kind is none of 1, 2, 3.
    bool cutPathWithTechnology(std::string_view technology, nkgeo::d2::Path path, const ContourPass& pass, bool direct,
        std::int32_t contourClass, std::int32_t correctionSide, double minimumTravelLevel, bool noBorderSwitching);
    // Leads into the contour along the path's first segment as the approach settings of its class say, then
    // cuts the rest of the path.
    void approachAndPath(std::string_view technology, std::uint32_t contour, nkgeo::d2::Path path, bool flag);
    // Travel with the laser off to p.
    void travelTo(const nkgeo::Point2d& p, std::int32_t gasType, bool direct, double minimumTravelLevel);
    // 0 for a clear travel, 20 when it crosses a stretch already cut.
    double travelPenalty(const nkgeo::d2::Path& path) const;
    // The straight move from the head position to the target, approaching `contour`,
    // passes no processed contour and keeps off the contour until close to it.
    bool isDirectMoveClear(std::uint32_t contour, const nkgeo::Point2d& target) const;
    // 20 when the path meets a stretch of the contour between the ends of one of the intervals.
    double crossesCutIntervals(
        const nkgeo::d2::Path& path, std::uint32_t contour, const nkgeo::d1::IntervalVector& intervals) const;
    // 80 when the path meets the polygon.
    static double crossesPolygon(const nkgeo::d2::Path& path, const nkgeo::d2::Polygon& polygon);
    // 80 when a travel crosses the outline of a piece cut free that no tilt
    // analysis judges, else 0.
    double overPiecesCutFree(const nkgeo::d2::Path& route) const;
    // Beyond its first 2 mm the route crosses the outline of a piece that is an obstacle.
    bool crossesPieceOfObstacle(const nkgeo::d2::Path& route) const;
    // The route keeps the gaps' margin off the lines and arcs of every piece
    // that is an obstacle, but where it leaves its start or arrives at its end
    // nearer to one; never over a piece.
    bool keepsClearOfPiecesCutFree(const nkgeo::d2::Path& route) const;
    // The piece may tip and is big enough for a tipped piece to reach the head.
    bool mayTipAndMatters(std::uint32_t contour) const;
    // 0 when the piece, risen as far as it may tip, stays clear of the path; else 20 plus the rise.
    double tippingPenalty(
        const nkgeo::d2::Path& path, std::uint32_t contour, std::int32_t tiltReference, bool skipStart) const;
    // The last 100 mm of the path cross nothing that raises the travel penalty above 16.
    bool isPathEndClear(const nkgeo::d2::Path& path) const;
    // Distance of two route nodes; a and b stand for the substitute points.
    double travelNodeDistance(std::int32_t i, std::int32_t j, std::int32_t a, std::int32_t b,
        const IntegerPoint& pointA, const IntegerPoint& pointB) const;

    void markContourProcessed(std::uint32_t contour, std::int32_t tiltReference, bool addAsObstacle);
    void addObstacle(std::uint32_t contour);
    bool canBecomeObstacle(std::uint32_t contour) const;

    // Appends the route from `from` to `to` round the obstacles to `out`, after the
    // prefix points; true when it had to fall back to the straight line.
    bool shortestTravel(const std::vector<nkgeo::Point2d>& prefix, const nkgeo::Point2d& from, const nkgeo::Point2d& to,
        nkgeo::d2::Path& out) const;
    using NodeVisibility = std::function<bool(std::int32_t, std::int32_t)>;
    // Node indices from the goal back to the start; empty when no route was
    // found. Each node taken offers the `candidates` nearest by estimated route
    // length as its next steps; 0: between 16 and 64 by the node count, as
    // travel planning does.
    static std::vector<std::int32_t> searchTravelRoute(std::int32_t nodeCount, std::int32_t goal, std::int32_t start,
        const std::vector<IntegerPoint>& nodes, const NodeVisibility& isVisible, const IntegerPoint& goalPoint,
        std::int32_t candidates = 0);
    // Straight connection of two route nodes; nodes at or past the travel node count are the virtual ones.
    bool isVisible(std::int32_t a, std::int32_t b, std::int32_t virtualA, std::int32_t virtualB,
        const IntegerPoint& pointA, const IntegerPoint& pointB) const;
    // Appends a route from `from` to `to` through the gaps between the pieces
    // cut free, keeping the gaps' margin off the pieces rather than the wide
    // margin of the obstacles; false, appending nothing, when there is none.
    bool gapRoute(const nkgeo::Point2d& from, const nkgeo::Point2d& to, nkgeo::d2::Path& out);
    // A point on the way from a to t from which t is reached straight.
    nkgeo::Point2d pullPoint(const nkgeo::Point2d& a, const nkgeo::Point2d& t) const;
    // The first point of the ring the head reaches straight, approaching the contour.
    std::optional<IntegerPoint> freeOutlinePoint(std::uint32_t contour, const IntegerRing& ring) const;

    LaserTechnology laserTechnology;
    std::shared_ptr<const PartHandler> partHandler;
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

    std::shared_ptr<const SheetApproach> approach;
    SheetContourData contourData;
    std::vector<bool> labelStepDone;
    std::vector<bool> processedContours;
    std::vector<std::int32_t> tiltReference;
    std::vector<nkgeo::d1::IntervalVector> cutIntervals;
    std::vector<std::unordered_set<std::uint32_t>> cutEndSamples;
    std::vector<std::unordered_set<std::uint32_t>> evaporateEndSamples;
    // Per contour, where (sample, cutting forward) a lead-in may re-enter a kerf
    // already cut, with the cut length written when that became so.
    std::vector<std::map<std::pair<std::uint32_t, bool>, double>> cutPierceLog;
    std::vector<std::map<std::pair<std::uint32_t, bool>, double>> evaporatePierceLog;
    std::vector<std::vector<nkgeo::d2::Path>> cutLeadIns;
    std::vector<std::vector<nkgeo::d2::Path>> evaporateLeadIns;
    // Negative: a pierce once made is never made again; else after this much more cut length, away from other lead-ins.
    double pierceReuseDistance = -1.0;
    bool endAllowanceEnabled = false;
    // Shortens cuts before their ends: for an end allowance, and for stretches
    // run over a micro-joint. Without one, the allowance itself is the
    // shortening and stretches over micro-joints are not shortened.
    std::shared_ptr<const SheetApproach> secondApproach;
    double microjointWidthFactor = 1.0;
    bool extendOverEveryMicrojoint = false;
    bool afterMachineMicrojoint = false;
    bool syncPosOffAfterTravel = true;
    // A part whose outline the cut pass has cut all round is marked processed
    // at the sample where its cut ended, and without a tilt analysis it counts
    // as a piece that may tip: later travel goes round it.
    bool routeRoundPartsCutFree = false;
    bool obstaclesChanged = false;
    std::vector<nkgeo::d2::Path> cutPaths;
    // Short end pieces of the free paths cut so far, each running towards where its path left off.
    std::vector<nkgeo::d2::Path> finishedPaths;
    std::vector<Obstacle> obstacles;
    std::vector<IntegerPoint> travelNodes;
    std::vector<bool> travelNodeActive;
    std::unordered_set<IntegerPoint, IntegerPointHash> travelNodeIndex;
    // The obstacles' pieces held close, for travel through the gaps between them.
    GapObstacles gaps;
    // Seconds; above 0.01 the next travel runs at the feed that takes this long.
    double travelDuration = 0.0;
    double accumulatedLength = 0.0;

private:
    // Appends without the state filter and without changing the state.
    void append(ProgramItem item);

    std::shared_ptr<SheetProgram> m_sheet = std::make_shared<SheetProgram>();

    struct Visibility {
        std::int32_t checkedObstacles = 0;
        bool visible = false;
    };
    struct NodePairHash {
        std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& k) const noexcept
        {
            return std::hash<std::uint64_t> {}(
                (std::uint64_t { static_cast<std::uint32_t>(k.first) } << 32) | static_cast<std::uint32_t>(k.second));
        }
    };
    mutable std::mutex m_visibilityCacheMutex;
    mutable std::unordered_map<std::pair<std::int32_t, std::int32_t>, Visibility, NodePairHash> m_visibilityCache;
};

// The program of one sheet: head, start, every contour of the order in the
// passes of the mode, finish. None when the order does not name every contour
// once or a contour could not be cut (the reason is logged).
std::shared_ptr<SheetProgram> createSheetProgram(Sheet& builder, const std::vector<std::uint32_t>& order,
    LstEvaporateMode mode, const ProgramFrameSettings& settings, std::string_view technology);

// The movements moved by v, without laser-correction switches.
std::vector<ProgramItem> translatedWithoutCorrection(std::vector<ProgramItem> actions, const nkgeo::Vector2d& v);

// The lowest position level of the head over a sheet of this thickness.
double minimumPositionLevelFor(double thickness);

} // namespace nkcam::manufacturer::trumpf::laser
