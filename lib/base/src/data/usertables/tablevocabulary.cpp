/*
 * Supplies the texts that users see for tables, their columns and the kinds of table error. A
 * constant array, indexed by the number of the table type, pairs a table's name with a view of its
 * column texts, each a translation key with an English fallback. The public functions find the
 * entry and send its texts through one translate helper, which asks Qt anew at each call, so a
 * change of language shows in the next call. Nothing is cached or changed at run time. The order
 * of tables and columns carries meaning, as both are found by position.
 */
#include <kelo/base/data/usertables/tablevocabulary.h>

#include <QCoreApplication>

#include <cstddef>
#include <span>

namespace kelo::rowapi {

namespace {

// Both pointers refer to string literals, so a Text can be copied freely and never dangles.
struct Text {
    const char* key = nullptr; // none: an empty text, never translated
    // Held as UTF-8, since units such as m³ and mm² go beyond ASCII.
    const char* english = nullptr;
};

// The span does not own its texts; it views one of the constant arrays below, which live as long
// as the program.
struct TableTexts {
    Text name;
    std::span<const Text> columns;
};

// Qt finds a translation by context and key together. A key such as sheet_cutting_material names
// both a table and a column, and the two contexts let a catalogue translate them differently.
// Renaming a context orphans its catalogue entries and brings back the English texts.
constexpr const char* tableNamesContext = "kelo::TableNames";
// Serves the column headers and also the kinds of error at the end.
constexpr const char* tablesContext = "kelo::Tables";

// The catalogues of most languages are still empty; English reads better
// than a key.
QString translate(const char* context, const Text& text)
{
    // Returns before Qt is asked, as an empty text has no key to look up.
    if (text.key == nullptr) {
        return {};
    }
    const QString translated = QCoreApplication::translate(context, text.key);
    // Qt returns the source text itself when it finds no translation, so a result equal to the key
    // means that the catalogue has none. A translation spelled exactly like its key counts as
    // missing too.
    if (translated == QLatin1String(text.key)) {
        return QString::fromUtf8(text.english);
    }
    return translated;
}

// Column 0, the identifier, is what other tables name when they refer to a sheet material. The
// arrays from here on follow the column order of their tables, so a text's position is its column
// number.
constexpr Text sheetMaterialColumns[]
    = { { "identifier", "ID" }, { "name", "Name" }, { "description", "Description" } };
// Column 0 refers to the identifier of a sheet material, hence the heading of the other table
// instead of a plain ID.
constexpr Text sheetMaterialDensityColumns[]
    = { { "sheet_material", "Sheet - Material" }, { "density_in_kg_per_m_pow_3", "Density [kg / m³]" } };
// Both columns are references, the first to a sheet material and the second to a cutting material;
// the table has no values of its own.
constexpr Text sheetCuttingMaterialMappingColumns[]
    = { { "sheet_material", "Sheet - Material" }, { "sheet_cutting_material", "Sheet cutting - Material" } };
constexpr Text sheetBendingMaterialMappingColumns[]
    = { { "sheet_material", "Sheet - Material" }, { "sheet_bending_material", "Sheet bending - Material" } };
// The keys t_r and t_e stand for setup and unit time, as the English texts show. The same keys
// return in the packaging and process tables, where one catalogue entry serves them all.
constexpr Text bendTimeColumns[] = { { "mass_in_kg", "Mass [kg]" }, { "t_r_in_min", "Setup time [min]" },
    { "t_r_delta_per_bend_in_min", "Setup delta per bend [min]" }, { "t_e_in_min", "Unit time [min]" },
    { "t_e_per_bend_in_min", "Te per bend [min]" } };
// Factors carry no unit in their headings, while the deltas are in minutes. Column 0 refers to a
// bending material.
constexpr Text bendTimeParametersColumns[] = { { "sheet_bending_material", "Sheet bending - Material" },
    { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" },
    { "bend_line_net_length_in_mm", "Net bend line length [mm]" }, { "setup_time_factor", "Setup time factor" },
    { "setup_time_delta_in_min", "Setup time delta [min]" },
    { "setup_time_per_bend_factor", "Setup time factor per bend" },
    { "setup_time_per_bend_delta_in_min", "Setup time delta per bend [min]" },
    { "unit_time_factor", "Unit time factor" }, { "unit_time_delta_in_min", "Unit time delta [min]" },
    { "unit_time_per_bend_factor", "Unit time delta per bend" },
    { "unit_time_per_bend_delta_in_min", "Unit time delta per bend [min]" } };
// Starts with the same three columns as the time parameters, then has one factor and one delta for
// the hourly rate.
constexpr Text bendRateParametersColumns[] = { { "sheet_bending_material", "Sheet bending - Material" },
    { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" },
    { "bend_line_net_length_in_mm", "Net bend line length [mm]" }, { "hourly_rate_factor", "Hourly rate factor" },
    { "hourly_rate_delta_in_currency_per_h", "Hourly rate delta [currency / h]" } };
// The length here has its own key, distinct from the net length of the two tables above, so it
// needs its own entry in a catalogue.
constexpr Text bendLineConstraintColumns[] = { { "sheet_bending_material", "Sheet bending - Material" },
    { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" },
    { "max_bend_line_net_length_in_mm", "Max. bend line net length [mm]" } };
constexpr Text laserSheetCuttingGasColumns[] = { { "identifier", "ID" }, { "name", "Name" } };
// The laser tables for speed, pierce time, rate, minimum area and thickness limits begin with
// cutting material and gas. The reference lists rely on this when they name columns 0 and 1 of
// these tables.
constexpr Text laserSheetCuttingSpeedColumns[] = { { "sheet_cutting_material", "Sheet cutting - Material" },
    { "cutting_gas", "Cutting Gas" }, { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" },
    { "speed_in_m_per_min", "Speed [m / min]" } };
constexpr Text laserSheetCuttingPierceTimeColumns[]
    = { { "sheet_cutting_material", "Sheet cutting - Material" }, { "cutting_gas", "Cutting Gas" },
          { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" }, { "pierce_time_in_s", "Pierce time [s]" } };
constexpr Text laserSheetCuttingRateColumns[] = { { "sheet_cutting_material", "Sheet cutting - Material" },
    { "cutting_gas", "Cutting Gas" }, { "rate_in_currency_per_h", "Hourly rate [Currency / h]" } };
constexpr Text laserSheetCuttingMinAreaColumns[] = { { "sheet_cutting_material", "Sheet cutting - Material" },
    { "cutting_gas", "Cutting Gas" }, { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" },
    { "min_contour_area_in_mm_pow_2", "Area [mm²]" } };
// The maximum comes before the minimum here, unlike in the dimension constraints, so code that
// goes by column number must not assume the usual order.
constexpr Text laserSheetCuttingMaxThicknessColumns[] = { { "sheet_cutting_material", "Sheet cutting - Material" },
    { "cutting_gas", "Cutting Gas" }, { "max_sheet_metal_thickness_in_mm", "Max. sheet thickness [mm]" },
    { "min_sheet_metal_thickness_in_mm", "Min. sheet thickness [mm]" } };
// Masses, lengths and times are spelled with their units in both key and heading. A column whose
// unit changes needs a new key, or catalogues would go on showing the old unit.
constexpr Text packagingColumns[] = { { "identifier", "ID" }, { "name", "Name" }, { "dim_x_in_mm", "Length x [mm]" },
    { "dim_y_in_mm", "Length y [mm]" }, { "dim_z_in_mm", "Length z [mm]" }, { "max_weight_in_kg", "Max. mass [kg]" },
    { "price_in_currency_per_unit", "Price [Currency / Unit]" }, { "t_r_in_min", "Setup time [min]" },
    { "time_package_in_min", "Time per package [min]" }, { "time_article_in_min", "Time per unit [min]" },
    { "packaging_weight_in_kg", "Packaging mass [kg]" } };
// Keys are compared by exact spelling, so the capital letter in fixedCosts_in_currency has to
// match the catalogue. Column 2 refers to a packaging, which is why it stands after the table's
// own identifier and name.
constexpr Text transportationCostsColumns[] = { { "identifier", "ID" }, { "name", "Name" },
    { "packaging", "Packaging" }, { "fixedCosts_in_currency", "Fixed costs [Currency]" },
    { "minCosts_in_currency", "Minimum costs [Currency]" },
    { "km_kg_factor_in_currency_per_km_kg", "Distance-mass-factor [Currency / (km * kg)]" },
    { "km_factor_in_currency_per_km", "Distance-factor [Currency/km]" },
    { "min_distance_in_km", "Minimum Distance [km]" }, { "max_distance_in_km", "Maximum Distance [km]" } };
constexpr Text surchargeColumns[]
    = { { "name", "Name" }, { "type", "Type" }, { "value", "Value" }, { "description", "Description" } };
// Column 0 is the target of the references from the rate, time, constraint and idle period tables;
// the column with the key process is a different one, at position 2.
constexpr Text processColumns[] = { { "identifier", "ID" }, { "parent_identifier", "Superior process" },
    { "process", "Process" }, { "name", "Name" }, { "cost_center", "Cost center" }, { "active", "Active" },
    { "children_active", "Subprocesses active" }, { "description", "Description" } };
constexpr Text processRateColumns[]
    = { { "process", "Process" }, { "rate_in_currency_per_h", "Hourly rate [Currency / h]" } };
constexpr Text processSetupTimeFallbackColumns[] = { { "process", "Process" }, { "t_r_in_min", "Setup time [min]" } };
constexpr Text processUnitTimeFallbackColumns[] = { { "process", "Process" }, { "t_e_in_min", "Unit time [min]" } };
// Column 2 refers to a sheet material. Prices, moduli, stock and priorities in turn refer to
// column 0 of this table.
constexpr Text sheetColumns[] = { { "identifier", "ID" }, { "name", "Name" }, { "sheet_material", "Sheet - Material" },
    { "dim_x_in_mm", "Length x [mm]" }, { "dim_y_in_mm", "Length y [mm]" },
    { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" }, { "description", "Description" } };
// The range in brackets is part of the heading; nothing here holds the values to it.
constexpr Text sheetModulusColumns[] = { { "sheet", "Sheet" }, { "x_modulus", "x-modulus [0, 1]" },
    { "y_modulus", "y-modulus [0, 1]" }, { "apply_to_all_sheets", "Apply to all sheets" } };
// The camel-case key is the exact string looked up in the catalogue, so bringing it in line with
// its neighbours would lose its translations.
constexpr Text sheetPriceColumns[] = { { "sheet", "Sheet" }, { "pricePerSheet", "Price per sheet [Currency]" } };
constexpr Text upperDieGroupColumns[] = { { "identifier", "ID" }, { "name", "Name" },
    { "export_identifier", "Export ID" }, { "radius_in_mm", "Radius [mm]" } };
constexpr Text lowerDieGroupColumns[] = { { "identifier", "ID" }, { "name", "Name" },
    { "export_identifier", "Export ID" }, { "opening_width_in_mm", "Opening width [mm]" } };
// Columns 0 to 2 refer to a bending material, an upper and a lower die group. KELO_REFERRING_RULES
// uses them to find materials and groups for which no deduction is given.
constexpr Text bendDeductionColumns[] = { { "sheet_bending_material", "Sheet bending - Material" },
    { "upper_die_group", "Upper die group" }, { "lower_die_group", "Lower die group" },
    { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" }, { "bend_angle_in_deg", "Bend angle [deg]" },
    { "inner_radius_in_mm", "Inner radius [mm]" }, { "sharp_deduction_in_mm", "Bend deduction [mm]" } };
// Two texts without keys: the table keeps its two columns, but their headers are empty strings.
constexpr Text settingColumns[] = { {}, {} };
// Here the column referred to is 1, not 0: the parameters below name the deburring material, not
// the sheet material. Swapping the two texts would put the headings over the wrong values.
constexpr Text automaticMechanicalDeburringMaterialColumns[] = { { "sheet_material", "Sheet - Material" },
    { "automatic_mechanical_deburring_material", "Automatic deburring - Material" } };
// Column 0 matches column 1 of the table above and carries the same key, so both headings share a
// translation.
constexpr Text automaticMechanicalDeburringParametersColumns[]
    = { { "automatic_mechanical_deburring_material", "Automatic deburring - Material" },
          { "max_dim_y_in_mm", "Max. dim y [mm]" }, { "te_base_in_min", "Unit time base [min]" },
          { "speed_in_m_per_min", "Speed [m / min]" } };
// The three minimums precede the three maximums, each group in the order x, y, z. The key for the
// largest y also occurs in the deburring parameters, with the same English text; a change to one
// should be made to both.
constexpr Text dimensionConstraintsColumns[] = { { "process", "Process" },
    { "min_dim_x_in_mm", "Min. dimension x [mm]" }, { "min_dim_y_in_mm", "Min. dimension y [mm]" },
    { "min_dim_z_in_mm", "Min. dimension z [mm]" }, { "max_dim_x_in_mm", "Max. dimension x [mm]" },
    { "max_dim_y_in_mm", "Max. dim y [mm]" }, { "max_dim_z_in_mm", "Max. dimension z [mm]" } };
// Column 0 is what the tapping parameters refer to.
constexpr Text screwThreadColumns[]
    = { { "identifier", "ID" }, { "name", "Name" }, { "core_hole_diameter_in_mm", "Core hole diameter [mm]" },
          { "min_depth_in_mm", "Minimal depth [mm]" }, { "symmetric_tolerance_in_mm", "Symmetric tolerance [mm]" } };
// The first two columns are references, to a process and to a screw thread. The time is in seconds
// here, whereas most process times are in minutes.
constexpr Text tappingTimeParametersColumns[]
    = { { "process", "Process" }, { "screw_thread", "Screw thread" }, { "te_per_mm_in_s", "Te per mm [s]" } };
constexpr Text tubeMaterialColumns[] = { { "identifier", "ID" }, { "name", "Name" }, { "description", "Description" } };
constexpr Text tubeMaterialDensityColumns[]
    = { { "tube_material", "Tubes - Material" }, { "density_in_kg_per_m_pow_3", "Density [kg / m³]" } };
// The last column holds JSON as text, as its heading says; to this vocabulary it is a column like
// the others.
constexpr Text tubeProfileColumns[] = { { "identifier", "ID" }, { "name", "Name" }, { "description", "Description" },
    { "geometry_json", "Geometry JSON" } };
constexpr Text tubeSpecificationColumns[]
    = { { "identifier", "ID" }, { "name", "Name" }, { "description", "Description" } };
// Columns 2, 3 and 4 refer to material, profile and specification, in this order. The reference
// lists name them by these numbers, so a column put in before them shifts all three.
constexpr Text tubeColumns[] = { { "identifier", "ID" }, { "name", "Name" }, { "tube_material", "Tubes - Material" },
    { "tube_profile", "Tube - Profile" }, { "tube_specification", "Tube - Specification" },
    { "dim_x_in_mm", "Length x [mm]" } };
// Column 2 ties a die to its group, and the die's units refer back to column 0. The lower die
// below has the same shape with its own group key.
constexpr Text upperDieColumns[] = { { "identifier", "ID" }, { "name", "Name" },
    { "upper_die_group", "Upper die group" }, { "description", "Description" } };
constexpr Text lowerDieColumns[] = { { "identifier", "ID" }, { "name", "Name" },
    { "lower_die_group", "Lower die group" }, { "description", "Description" } };
// Has no identifier: a row belongs to the die named in column 0 and adds a length and how often it
// occurs.
constexpr Text upperDieUnitColumns[]
    = { { "upper_die", "Upper die" }, { "dim_x_in_mm", "Length x [mm]" }, { "multiplicity", "Multiplicity" } };
constexpr Text lowerDieUnitColumns[]
    = { { "lower_die", "Lower die" }, { "dim_x_in_mm", "Length x [mm]" }, { "multiplicity", "Multiplicity" } };
// The two deltas share their keys with the bend time parameters, so one translation appears in
// both tables.
constexpr Text processHandlingTimeColumns[] = { { "process", "Process" }, { "mass_in_kg", "Mass [kg]" },
    { "setup_time_delta_in_min", "Setup time delta [min]" }, { "unit_time_delta_in_min", "Unit time delta [min]" } };
constexpr Text sheetStockColumns[] = { { "sheet", "Sheet" }, { "count", "Count" } };
constexpr Text processIdlePeriodColumns[] = { { "process", "Process" }, { "time_in_h", "Time [h]" } };
constexpr Text sheetMaterialScrapValueColumns[]
    = { { "sheet_material", "Sheet - Material" }, { "scrap_value_in_currency_per_kg", "Scrap value [Currency / kg]" } };
constexpr Text sheetPriorityColumns[] = { { "sheet", "Sheet" }, { "priority", "Priority" } };
// Three references come first, to the upper group, the lower group and the bending material. That
// differs from the bend deductions, which start with the material.
constexpr Text dieGroupPriorityColumns[] = { { "upper_die_group", "Upper die group" },
    { "lower_die_group", "Lower die group" }, { "sheet_bending_material", "Sheet bending - Material" },
    { "sheet_metal_thickness_in_mm", "Sheet metal thickness [mm]" }, { "priority", "Priority" } };
constexpr Text sheetCuttingMaterialColumns[] = { { "identifier", "ID" }, { "name", "Name" } };
constexpr Text sheetBendingMaterialColumns[] = { { "identifier", "ID" }, { "name", "Name" } };
constexpr Text tubeCuttingProcessColumns[] = { { "identifier", "ID" }, { "name", "Name" } };
// All three columns are references, to process, tube material and cutting process. The first and
// the last differ in key and target although both headings speak of a process.
constexpr Text tubeCuttingProcessMappingColumns[] = { { "process", "Process" }, { "tube_material", "Tubes - Material" },
    { "tube_cutting_process", "Tube cutting - Process" } };
// Columns 0 and 1, cutting process and profile thickness, are the same as in the pierce time table
// that follows.
constexpr Text tubeCuttingSpeedColumns[] = { { "tube_cutting_process", "Tube cutting - Process" },
    { "profile_thickness_in_mm", "Profile thickness [mm]" }, { "speed_in_m_per_min", "Speed [m / min]" } };
constexpr Text tubeCuttingPierceTimeColumns[] = { { "tube_cutting_process", "Tube cutting - Process" },
    { "profile_thickness_in_mm", "Profile thickness [mm]" }, { "pierce_time_in_s", "Pierce time [s]" } };
constexpr Text tubePriceColumns[] = { { "tube", "Tube" }, { "price_per_tube", "Price per tube" } };
constexpr Text tubeStockColumns[] = { { "tube", "Tube" }, { "count", "Count" } };
constexpr Text tubeMaterialScrapValueColumns[]
    = { { "tube_material", "Tubes - Material" }, { "scrap_value_in_currency_per_kg", "Scrap value [Currency / kg]" } };

// The entry at position n belongs to the type with number n, so a new type's texts go to the same
// place here as in the enumeration. The name keys have a spelling of their own, often in the
// plural, and cannot be derived from the type names. The one entry with an empty name is the
// settings table, whose column texts are empty too.
constexpr TableTexts tableTexts[] = {
    { { "sheets_material", "Sheets - Material" }, sheetMaterialColumns },
    { { "sheets_material_density", "Sheets - Material density" }, sheetMaterialDensityColumns },
    { { "sheet_cutting_material_mapping", "Sheet cutting - Sheet material mapping" },
        sheetCuttingMaterialMappingColumns },
    { { "sheet_bending_material_mapping", "Sheet bending - Sheet material mapping" },
        sheetBendingMaterialMappingColumns },
    { { "sheet_bending_base_times", "Sheet bending - Time base values" }, bendTimeColumns },
    { { "sheet_bending_time_parameters", "Sheet bending - Time parameters" }, bendTimeParametersColumns },
    { { "sheet_bending_rate_parameters", "Sheet bending - Hourly rate parameters" }, bendRateParametersColumns },
    { { "sheet_bending_bend_line_constraint", "Sheet bending - Bend line constraints" }, bendLineConstraintColumns },
    { { "laser_sheet_cutting_cutting_gas", "Laser sheet cutting - Cutting gas" }, laserSheetCuttingGasColumns },
    { { "laser_sheet_cutting_speed", "Laser sheet cutting - Speed" }, laserSheetCuttingSpeedColumns },
    { { "laser_sheet_cutting_pierce_time", "Laser sheet cutting - Pierce time" }, laserSheetCuttingPierceTimeColumns },
    { { "laser_sheet_cutting_rates", "Laser sheet cutting - Hourly rates" }, laserSheetCuttingRateColumns },
    { { "laser_sheet_cutting_min_contour_area", "Laser sheet cutting - Minimum contour area" },
        laserSheetCuttingMinAreaColumns },
    { { "laser_sheet_cutting_thickness_constraints", "Laser sheet cutting - Sheet thickness constraints" },
        laserSheetCuttingMaxThicknessColumns },
    { { "packagings", "Packagings" }, packagingColumns },
    { { "transportation_costs", "Transportation costs" }, transportationCostsColumns },
    { { "surcharges", "Surcharges" }, surchargeColumns },
    { { "processes", "Processes" }, processColumns },
    { { "processes_hourly_rate", "Processes - Hourly rate" }, processRateColumns },
    { { "processes_setup_time_fallback", "Processes - Setup time default values" }, processSetupTimeFallbackColumns },
    { { "processes_unit_time_fallback", "Processes - Unit time default values" }, processUnitTimeFallbackColumns },
    { { "sheets", "Sheets" }, sheetColumns },
    { { "sheets_moduli", "Sheets - Moduli" }, sheetModulusColumns },
    { { "sheets_price", "Sheets - Price" }, sheetPriceColumns },
    { { "sheet_bending_upper_die_group", "Sheet bending - Upper die group" }, upperDieGroupColumns },
    { { "sheet_bending_lower_die_group", "Sheet bending - Lower die group" }, lowerDieGroupColumns },
    { { "bend_deduction", "Sheet bending - Bend deduction" }, bendDeductionColumns },
    { {}, settingColumns },
    { { "automatic_mechanical_deburring_material", "Automatic deburring - Material" },
        automaticMechanicalDeburringMaterialColumns },
    { { "automatic_mechanical_deburring_parameters", "Automatic deburring - Parameters" },
        automaticMechanicalDeburringParametersColumns },
    { { "processes_dimension_constraints", "Processes - Dimension constraints" }, dimensionConstraintsColumns },
    { { "screw_threads", "Screw threads" }, screwThreadColumns },
    { { "tapping_time_parameters", "Tapping parameters" }, tappingTimeParametersColumns },
    { { "tubes_material", "Tubes - Material" }, tubeMaterialColumns },
    { { "tubes_material_density", "Tubes - Material density" }, tubeMaterialDensityColumns },
    { { "tubes_profile", "Tubes - Profile" }, tubeProfileColumns },
    { { "tubes_specification", "Tubes - Specification" }, tubeSpecificationColumns },
    { { "tubes", "Tubes" }, tubeColumns },
    { { "sheet_bending_upper_die", "Sheet bending - Upper die" }, upperDieColumns },
    { { "sheet_bending_lower_die", "Sheet bending - Lower die" }, lowerDieColumns },
    { { "sheet_bending_upper_die_unit", "Sheet bending - Upper die unit" }, upperDieUnitColumns },
    { { "sheet_bending_lower_die_unit", "Sheet bending - Lower die unit" }, lowerDieUnitColumns },
    { { "processes_handling_time", "Processes - Handling time" }, processHandlingTimeColumns },
    { { "sheets_stock", "Sheets - Stock" }, sheetStockColumns },
    { { "processes_idle_time", "Processes - Idle time" }, processIdlePeriodColumns },
    { { "sheets_material_scrap_value", "Sheets - Material scrap value" }, sheetMaterialScrapValueColumns },
    { { "sheets_priority", "Sheets - Priority" }, sheetPriorityColumns },
    { { "sheet_bending_die_group_priority", "Sheet bending - Die priority" }, dieGroupPriorityColumns },
    { { "sheet_cutting_material", "Sheet cutting - Material" }, sheetCuttingMaterialColumns },
    { { "sheet_bending_material", "Sheet bending - Material" }, sheetBendingMaterialColumns },
    { { "tube_cutting_process", "Tube cutting - Process" }, tubeCuttingProcessColumns },
    { { "tube_cutting_process_mapping", "Tube cutting - Process mapping" }, tubeCuttingProcessMappingColumns },
    { { "tube_cutting_speed", "Tube cutting - Speed" }, tubeCuttingSpeedColumns },
    { { "tube_cutting_pierce_time", "Tube cutting - Pierce time" }, tubeCuttingPierceTimeColumns },
    { { "tubes_price", "Tubes - Price" }, tubePriceColumns },
    { { "tubes_stock", "Tubes - Stock" }, tubeStockColumns },
    { { "tubes_material_scrap_value", "Tubes - Material scrap value" }, tubeMaterialScrapValueColumns },
};

// Stops the build when a type has been added or removed on one side alone. It compares counts and
// not positions, so the order has to be kept by hand.
static_assert(std::size(tableTexts) == nkenum::count<Type>());

// A negative type becomes a huge index in the cast and gets a null pointer, as does a number past
// the end. Otherwise the pointer leads into the constant array and stays valid for the whole run.
const TableTexts* textsOf(Type type)
{
    const auto index = static_cast<std::size_t>(type);
    return index < std::size(tableTexts) ? &tableTexts[index] : nullptr;
}

} // namespace

// An empty result can mean an unknown type or a table without a name, such as the settings.
QString tableDisplayName(Type type)
{
    const TableTexts* texts = textsOf(type);
    return texts ? translate(tableNamesContext, texts->name) : QString();
}

// Header i belongs to column i. Columns without a text keep their place as empty strings, so the
// settings table gives two empty headers, whereas an unknown type gives an empty list.
std::vector<QString> columnHeaders(Type type)
{
    std::vector<QString> headers;
    if (const TableTexts* texts = textsOf(type)) {
        headers.reserve(texts->columns.size());
        for (const Text& column : texts->columns) {
            headers.push_back(translate(tablesContext, column));
        }
    }
    return headers;
}

} // namespace kelo::rowapi

namespace kelo {

// The position in the result stands for the kind of error, so callers depend on the order of the
// texts as well as on their number.
std::array<QString, 4> tableErrorDisplayNames()
{
    using rowapi::Text;
    // The array has as many entries as the result. A fifth kind also needs the size in the return
    // type raised, here and in the declaration, since the loop runs over the size of the result.
    static constexpr Text kinds[] = { { "referring_entry_missing", "Referring entry missing" },
        { "referred_entry_missing", "Referred entry missing" }, { "value_invalid", "Value invalid" },
        { "unique_member_collision", "Unique member collision" } };
    std::array<QString, 4> names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = rowapi::translate(rowapi::tablesContext, kinds[i]);
    }
    return names;
}

} // namespace kelo
