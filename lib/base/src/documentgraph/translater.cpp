/*
 * Supplies display names for process types, work-step types and units from constant tables. The
 * static functions walk a table in order and build a new list on each call, looking texts up
 * through Qt's translation in the context "kelo::Translater". A Translater object keeps the
 * process names from its construction and answers single lookups from them. The order of a table
 * is therefore the order in which callers receive the entries.
 */
#include <kelo/base/documentgraph/translater.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace kelo {

namespace {

// The key is the source text given to Qt's translation. Where no translation is installed for it,
// Qt returns the key itself, so that is what appears as the name.
struct ProcessTypeKey {
    ProcessType type;
    const char* key;
};

// The user-defined machining types stand between threading and mechanical
// deburring, as in the lists the user picks processes from.
constexpr auto processTypeKeys = std::to_array<ProcessTypeKey>({
    { ProcessType::undefined, "process_undefined" },
    { ProcessType::manufacturing, "process_manufacturing" },
    { ProcessType::semiManufactured, "process_semimanufactured" },
    { ProcessType::sheetCutting, "process_sheetcutting" },
    { ProcessType::laserSheetCutting, "process_lasersheetcutting" },
    { ProcessType::joining, "process_joining" },
    { ProcessType::externalPart, "process_externalpart" },
    { ProcessType::sheet, "process_sheet" },
    { ProcessType::userDefinedBaseType, "process_userdefinedbase" },
    { ProcessType::assembling, "process_assembling" },
    { ProcessType::forceFitting, "process_forcefitting" },
    { ProcessType::joiningByWelding, "process_joining_welding" },
    { ProcessType::joiningByBrazing, "process_joining_brazing" },
    { ProcessType::bonding, "process_bonding" },
    { ProcessType::autogenousWelding, "process_autogenouswelding" },
    { ProcessType::arcWelding, "process_arcwelding" },
    { ProcessType::gasShieldedWelding, "process_gasshieldedwelding" },
    { ProcessType::migWelding, "process_migwelding" },
    { ProcessType::magWelding, "process_magwelding" },
    { ProcessType::tigWelding, "process_tigwelding" },
    { ProcessType::plasmaWelding, "process_plasmawelding" },
    { ProcessType::laserWelding, "process_laserwelding" },
    { ProcessType::weldingWithPressure, "process_pressurewelding" },
    { ProcessType::resistanceWelding, "process_resistancewelding" },
    { ProcessType::studWelding, "process_studwelding" },
    { ProcessType::forming, "process_forming" },
    { ProcessType::bendForming, "process_bendforming" },
    { ProcessType::bendingWithoutTool, "process_bendwithouttool" },
    { ProcessType::dieBending, "process_diebending" },
    { ProcessType::sheetMetalFolding, "process_sheetmetalfolding" },
    { ProcessType::cutting, "process_cutting" },
    { ProcessType::removalOperation, "process_removaloperation" },
    { ProcessType::plasmaSheetCutting, "process_plasmasheetcutting" },
    { ProcessType::waterJetSheetCutting, "process_waterjetsheetcutting" },
    { ProcessType::machining, "process_machining" },
    { ProcessType::milling, "process_milling" },
    { ProcessType::turning, "process_turning" },
    { ProcessType::drilling, "process_drilling" },
    { ProcessType::threading, "process_threading" },
    { ProcessType::userDefinedMachining, "process_userdefined_machining" },
    { ProcessType::userDefinedThreading, "process_userdefined_threading" },
    { ProcessType::userDefinedCountersinking, "process_userdefined_countersinking" },
    { ProcessType::mechanicalDeburring, "process_mechanicaldeburring" },
    { ProcessType::cleaning, "process_cleaning" },
    { ProcessType::coating, "process_coating" },
    { ProcessType::sprayPainting, "process_spraypainting" },
    { ProcessType::powderCoating, "process_powdercoating" },
    { ProcessType::sheetBending, "process_sheetbending" },
    { ProcessType::transport, "process_transport" },
    { ProcessType::packaging, "process_packaging" },
    { ProcessType::automaticMechanicalDeburring, "process_automatic_mechanical_deburring" },
    { ProcessType::manualMechanicalDeburring, "process_manual_mechanical_deburring" },
    { ProcessType::slideGrinding, "process_slide_grinding" },
    { ProcessType::sheetTapping, "process_sheet_tapping" },
    { ProcessType::userDefinedTube, "process_user_defined_tube" },
    { ProcessType::tube, "tube" },
    { ProcessType::tubeCutting, "tube_cutting" },
});
// Stops the build when a process type is added without a table entry. It compares numbers only: a
// type entered twice in place of another would pass, and the one left out would get the fallback
// text in processTypeName.
static_assert(processTypeKeys.size() == nkenum::count<ProcessType>(), "one entry per process type");

// Pairs a type with its translation key, as for process types. No assertion ties this table to its
// enumeration, so a new work-step type has to be added by hand or it is absent from
// workStepTypeNames.
struct WorkStepTypeKey {
    cam::WorkStepType type;
    const char* key;
};

// Undefined comes after the types a user picks.
constexpr auto workStepTypeKeys = std::to_array<WorkStepTypeKey>({
    { cam::WorkStepType::sheet, "sheet" },
    { cam::WorkStepType::sheetCutting, "sheetcutting" },
    { cam::WorkStepType::joining, "joining" },
    { cam::WorkStepType::tubeCutting, "tubecutting" },
    { cam::WorkStepType::sheetBending, "sheetbending" },
    { cam::WorkStepType::userDefined, "userdefined" },
    { cam::WorkStepType::userDefinedBase, "userdefinedbase" },
    { cam::WorkStepType::undefined, "undefined" },
    { cam::WorkStepType::packaging, "packaging" },
    { cam::WorkStepType::transform, "transform" },
    { cam::WorkStepType::tube, "tube" },
});

// Holds both texts of a unit, so that the list of names and the list of symbols come from one
// table and cannot differ in units or order.
struct UnitText {
    Unit unit;
    const char* name;
    // When true, the name is a key for the translation; when false, it is shown as it stands. The
    // symbol is not translated in either case. So piece has the key "units" and the fixed symbol
    // "stk", while euro has the fixed name "EUR" and the symbol "€".
    bool translated;
    const char* symbol;
};

// Some texts are not ASCII, such as "€" and "mm²", and are decoded as UTF-8 by the functions
// below, so the compiler must keep these literals in UTF-8.
constexpr auto unitTexts = std::to_array<UnitText>({
    { Unit::millimeter, "mm", true, "mm" },
    { Unit::meter, "m", true, "m" },
    { Unit::kilogram, "kg", true, "kg" },
    { Unit::piece, "units", true, "stk" },
    { Unit::ton, "tons", true, "t" },
    { Unit::meterPerSecond, "meterspersecond", true, "m/s" },
    { Unit::meterPerMinute, "metersperminute", true, "m/min" },
    { Unit::euro, "EUR", false, "€" },
    { Unit::euroPerHour, "EUR/h", false, "€/h" },
    { Unit::gramPerCubicCentimeter, "g/cm³", false, "g/cm³" },
    { Unit::degree, "°", false, "°" },
    { Unit::minute, "min", true, "min" },
    { Unit::second, "sec", true, "s" },
    { Unit::euroPerTon, "EUR/t", true, "€/t" },
    { Unit::squareMillimeter, "mm²", false, "mm²" },
});

} // namespace

// Translates anew on each call, so the result follows the translation installed at that moment.
std::vector<Translater::WorkStepTypeName> Translater::workStepTypeNames()
{
    std::vector<WorkStepTypeName> names;
    names.reserve(workStepTypeKeys.size());
    for (const WorkStepTypeKey& entry : workStepTypeKeys) {
        names.emplace_back(entry.type, QCoreApplication::translate("kelo::Translater", entry.key));
    }
    return names;
}

std::vector<Translater::UnitName> Translater::unitNames()
{
    std::vector<UnitName> names;
    names.reserve(unitTexts.size());
    // Only names marked as translated go through the lookup; the others are converted directly, as
    // they contain no words to translate.
    for (const UnitText& entry : unitTexts) {
        names.emplace_back(entry.unit,
            entry.translated ? QCoreApplication::translate("kelo::Translater", entry.name)
                             : QString::fromUtf8(entry.name));
    }
    return names;
}

// Has the same units in the same order as unitNames, so entries at equal positions belong
// together. No translation takes part, so the result does not depend on the language.
std::vector<Translater::UnitName> Translater::unitSymbols()
{
    std::vector<UnitName> symbols;
    symbols.reserve(unitTexts.size());
    for (const UnitText& entry : unitTexts) {
        symbols.emplace_back(entry.unit, QString::fromUtf8(entry.symbol));
    }
    return symbols;
}

// Gives "Length [mm]" for "Length" and "mm". Both values are passed to one arg call, which
// replaces the markers in a single pass; with two chained calls, a name that itself contains "%2"
// would have the unit put into it.
QString Translater::nameWithUnit(const QString& name, const QString& unit)
{
    return QStringLiteral("%1 [%2]").arg(name, unit);
}

std::vector<Translater::ProcessTypeName> Translater::processTypeNames()
{
    std::vector<ProcessTypeName> names;
    names.reserve(processTypeKeys.size());
    for (const ProcessTypeKey& entry : processTypeKeys) {
        names.emplace_back(entry.type, QCoreApplication::translate("kelo::Translater", entry.key));
    }
    return names;
}

// Translates all process names once, so that lookups need no translation. The object keeps these
// texts when the language changes later; a new object is needed to get the new ones.
Translater::Translater()
    : m_processTypeNames(processTypeNames())
{
}

QString Translater::processTypeName(ProcessType type) const
{
    // Searches by value and not by position, so the table may be ordered for display,
    // independently of the enumeration.
    const auto found = std::find_if(m_processTypeNames.begin(), m_processTypeNames.end(),
        [type](const ProcessTypeName& entry) { return entry.first == type; });
    if (found != m_processTypeNames.end()) {
        return found->second;
    }
    // Reached for a value without a table entry, for example a number cast to the enumeration. The
    // length is passed along because a string_view need not end with a zero byte.
    const std::string_view text = toString(type);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace kelo
