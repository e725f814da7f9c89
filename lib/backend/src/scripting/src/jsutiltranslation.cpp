/*
 * Turns the keys scripts pass to util.translate into display text. Three tables assign each listed
 * key a source text: the key itself, its snake-case form or a text of its own.
 * translationSourceText answers from these tables alone, while lookupTranslation searches a map
 * that also holds the process type names and the texts already translated by Qt. That map is built
 * once, on the first lookup, so translators have to be installed before then. A new key needs an
 * entry in one of the tables, and its source text must match the one in the catalogues.
 */
#include "jsutiltranslation.h"

#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/documentgraph/translater.h>

#include <QCoreApplication>

#include <spdlog/spdlog.h>

#include <utility>
#include <vector>

namespace kelo::backend {

namespace {

// Keys whose source text is the key itself.
constexpr const char* sameTextKeys[] = {
    "error_undefined_processtype",
    "abort_export",
    "upper_die_group",
    "lower_die_group",
    "radius_constructed",
    "radius_resulting",
    "tolerances_in_mm_for_nominal_size_range_in_mm",
    "tolerance_class",
    "fine",
    "medium",
    "rough",
    "very_rough",
    "sheet_blank",
    "bend_drawing",
    "material",
    "no_valid_node_found_title",
    "no_valid_node_found_text.",
    "tables_save_to_file",
    "tables_load_from_file",
    "table_import_json_files",
    "table_import_csv_files",
    "table_import_from_server",
    "table_export_path",
    "table_import_path",
    "table_import_error_title",
    "table_import_error_message.",
    "import_tables",
    "import_following_tables?",
    "deserialization_error",
    "deserialization_error_message.",
    "set_as_external_table(s)?",
    "table_import_error",
    "no_valid_table_found",
    "table_type_of_file:",
    "table_import_file_selection",
    "edit_material",
    "edit_joining_sequence",
    "edit_sheet_filter",
    "edit_bending_tools",
    "edit_process",
    "edit_multiplicity",
    "edit_cutting_gas",
    "edit_calculation_parameters",
    "edit_comment",
    "prepend_node",
    "append_node",
    "delete_node",
    "set_default_values",
    "edit_export_settings",
    "edit_packaging",
    "enabled",
    "costs",
    "test_report",
    "edit_test_report",
    "edit_fixed_rotations",
    "rotation",
    "free",
    "fixed_to_0_180_deg",
    "fixed_to_90_270_deg",
    "net_length",
    "speed_in_m_per_min",
    "max_dimensions_constraint_violated",
    "sheet_availability_constraint_violated",
    "min_contour_size_constraint_violated",
    "data_consistent_constraint_violated",
    "data_completeness_constraint_violated",
    "benddie_constraint_violated",
    "bendthickness_constraint_violated",
    "transport_source_constraint_violated",
    "user_defined_process_id_constraint_violated",
    "max_bend_line_net_length_constraint_violated",
    "bend_area_not_overlapping_constraint_violated",
    "error_import_defective_part",
    "warning_innercontour_in_bend",
    "warning_multiple_outer_contours",
    "error_package_size_too_small",
    "error_part",
    "undetected_features",
    "error_assembly_too_heavy",
    "warning_manufacturing_complications",
    "error_sheet_too_small",
    "error_information_missing",
    "error_packaging_input_data_inconsistent",
    "tables_inconsistent_title",
    "tables_inconsistent_text.",
    "edit_deburring_parameters",
    "double_sided",
    "manufacturing_costs",
    "selling_price",
    "piece",
    "scale_prices",
    "value_invalid",
    "expecting_comma_separated_numbers",
    "base_scale_values",
    "max_sheet_thickness_constraint_violated",
    "edit_bend_correction",
    "bend_correction",
    "error_invalid_bends",
    "edit_face_color",
    "coating_drawing",
    "erp_export",
    "erp_export_settings",
    "erp_export_successful",
    "erp_export_failed",
    "edit_threads",
    "edit_countersinks",
    "num_threads",
    "num_countersinks",
    "manufacturing_costs_abbr",
    "manufacturing_costs_abbr_per_piece",
    "net_selling_price_abbr",
    "net_selling_price_abbr_per_piece",
    "scale_size",
    "component",
    "export_failed",
    "graph_not_export_ready",
    "data_validity_constraint_violated",
    "materials",
    "area",
    "create_article_directory",
    "name_elision_mode",
    "name_elision_threshold",
    "attachments",
    "edit_sheet_thickness",
    "edit_calculation_settings",
    "cost_analysis",
    "bill_of_materials_csv",
    "linked_articles",
    "merge_compatible_sheet_nodes",
    "show_unassigned_faces",
    "force_sheetmetal_part",
    "edit_screw_threads",
    "inner_radius",
    "flange_length_x",
    "flange_length_y",
    "extrusion_depth",
    "create_l_profile",
    "selected_nodes_incompatible",
    "no_common_material_gas_combination_found",
    "edit_material_and_cutting_gas",
    "max_speed_in_m_per_min",
    "max_acceleration_in_m_per_s_pow_2",
    "table_export",
    "tube_id",
    "create_tube",
    "length_inner_contours",
    "length_outer_contours",
    "erp_export_name_length_exceeded_title",
    "erp_export_name_length_exceeded_text",
    "max_length",
    "shorten_article_names",
    "loaded",
    "generated",
    "compressed",
    "nesting_failed",
    "table",
    "export_table",
    "export_all_tables",
    "edit_automatic_processes",
    "version",
    "latest_version",
    "price",
    "currency",
    "excl_surcharges",
    "incl_surcharges",
    "type",
    "value",
    "description",
    "nesting_distance",
    "manufacturing_time",
    "part_number",
    "drawing_number",
    "revision_number",
    "sheet_material_not_available",
    "charge_weight_in_kg",
    "scrap_in_kg",
    "excl_scrap_credit",
    "min_contour_area_in_mm_pow_2",
    "surcharges",
    "process",
    "distance",
    "lst_generation_error_description",
    "lst_export_error_description",
    "export_lst",
    "sheet_price_in_currency_per_kg",
    "profile_not_supported",
    "tube_not_available",
    "no_ltt_for_configuration",
    "not_for_all_laserpowers",
    "process_not_applicable",
    "alias_name",
    "profile",
    "approx_tube_consumption_per_piece",
    "specification",
    "charge_weight_in_kg_per_piece",
    "scrap_in_kg_per_piece",
    "count",
    "no_common_parameter_combination_available",
    "sub_graphs",
    "bend_deduction",
    "file_adding_error_description_unsupported_version",
    "file_adding_error_description_version_mismatch",
    "file_adding_error_description_unsupported_format",
    "file_adding_error_description_inconsistent_documentgraph",
    "csv_locale",
    "bend_line_engraving",
    "edit_bend_line_engraving_settings",
    "upward_bends",
    "downward_bends",
    "all_bends",
    "distribute_die_bending_setup_time",
    "bend_flange_too_short",
    "scale_value_mode",
    "absolute",
    "relative",
    "evaporate",
    "evaporate_none",
    "evaporate_early",
    "engraving_length",
    "mode",
    "maximal_path",
    "maximal_node_incl_manufacturing_time",
    "maximal_node_excl_manufacturing_time",
    // The interactive edition's menu entries, dialogs and messages. Their
    // source text is the key as well, so that without a catalogue they read
    // as they did before they had an entry.
    "ShortenArticleNames",
    "EditCalculationSettings",
    "EditExportSettings",
    "ErpExport",
    "DorvelErpSettings",
    "DorvelErpExport",
    "UnfoldOutput",
    "NestorOutput",
    "AssemblyTreeOutput",
    "SetDefaultValues",
    "EditBendLineEngravingSettings",
    "EditAutomaticProcesses",
    "ExportTablesToFile",
    "ImportTablesFromFile",
    "ImportJsonTables",
    "ImportCsvTables",
    "ImportTablesFromHttpServer",
    "ExportJsonTables",
    "ExportJsonTable",
    "ExportCsvTables",
    "ExportCsvTable",
    "CreateLProfile",
    "CreateTube",
    "Error",
    "ErrorReadingFile",
    "UnsupportedFileFormat",
    "TablesInconsistent",
    "AliasName",
    "CustomerNumber",
    "CustomerNumberOverride",
    "bend_line_engraving_mode",
    "deburr_double_sided",
    "delete_article",
    "delete_article_question",
    "delete_nodes",
    "delete_nodes_question",
    "fixed_rotations",
    "flip_side_usage",
    "no_geometry",
    "test_report_required",
    "file_adding_error_description_undefined_error",
};

// Keys in camel case; their source text is the snake-case form.
constexpr const char* camelCaseKeys[] = {
    "SetupTime",
    "SetupTimeAbbr",
    "UnitTime",
    "UnitTimeAbbr",
    "MaterialCosts",
    "SetupCosts",
    "UnitCosts",
    "Material",
    "Multiplicity",
    "Dimensions",
    "Mass",
    "Length",
    "Width",
    "Height",
    "Calculation",
    "Overview",
    "Summary",
    "Details",
    "Article",
    "Articles",
    "SinglePrice",
    "OverallPrice",
    "BatchSize",
    "BatchPrices",
    "SingleManufacturingCosts",
    "OverallManufacturingCosts",
    "SingleSellingPrice",
    "OverallSellingPrice",
    "ContourLength",
    "NumPiercings",
    "CuttingGas",
    "NumBends",
    "PartData",
    "Quotation",
    "CustomerId",
    "QuotationId",
    "Date",
    "Name",
    "ImageSimilar",
    "QuotationItem",
    "QuotationItems",
    "QuotationWorkStep",
    "QuotationSinglePrice",
    "QuotationOverallPrice",
    "JobCard",
    "ManufacturingFiles",
    "ExportWorkSteps",
    "ExportImages",
    "GraphNodeConfigMaterial",
    "GraphNodeConfigComment",
    "GraphNodeConfigLaserCuttingGas",
    "GraphNodeConfigLaserCuttingTolerance",
    "GraphNodeConfigExternalPartPrice",
    "GraphNodeConfigUserDefinedMaterialCosts",
    "GraphNodeConfigUserDefinedSetupTime",
    "GraphNodeConfigUserDefinedUnitTime",
    "GraphNodeConfigPackaging",
    "GraphNodeConfigSheet",
    "GraphNodeConfigKilometer",
    "SheetBendingDieSelection",
    "InfoDone",
    "InfoExportingGraph",
    "InfoCreatingGraphJson",
    "InfoCreatingGraphXml",
    "InfoCreatingCalculation",
    "InfoCreatingQuotation",
    "InfoComputingNodeTimes",
    "InfoComputingNodeCosts",
    "InfoComputingCosts",
    "InfoExportFinished",
    "MwFsmFileOpenInvalidInput",
    "ErrorWritingFile",
    "ErrorCreatingPath",
    "ErrorCreatingLink",
    "ErrorOverwritingExportDir",
    "FixExportDir",
    "Unknown",
    "ExportSettings",
    "ExportDirectory",
    "TwoDimDxfCutting",
    "TwoDimDxfBending",
    "TwoDimSvg",
    "TwoDimGeoCutting",
    "TwoDimGeoBending",
    "ThreeDimStepGenerated",
    "ThreeDimStepInput",
    "JoiningInstructions",
    "JobCards",
    "SenderAddress",
    "DefaultSenderAddress",
    "ReceiverAddress",
    "DefaultReceiverAddress",
    "QuotationTextBegin",
    "QuotationTextEnd",
    "DefaultQuotationTextEnd",
    "Comment",
    "SheetThickness",
    "FileOpenErrorTitle",
    "ImportLayered",
    "Export",
    "Identifier",
    "DimXInMm",
    "DimYInMm",
    "Consumption",
    "ErpInputData",
    "QuotationErrorTitle",
    "PreviousStep",
    "NextStep",
    "EnterSubJoining",
    "LeaveSubJoining",
    "JumpToStart",
    "JumpToEnd",
    "ToggleStepList",
    "JoiningNaviHeader",
    "ModelMovementHeader",
    "AboutHeader",
    "CreatedWithKelo",
    "AutoAdjustView",
    "AutoNavigation",
    "evaporate_beforeEachPart",
    "lowerLeft",
    "lowerRight",
    "upperLeft",
    "upperRight",
};

// Keys with a source text of their own.
constexpr std::pair<const char*, const char*> ownTextKeys[] = {
    { "ManufacturingGraph", "graph" },
    { "OverwriteDirectoryTitle", "overwrite_directory_title?" },
    { "OverwriteDirectoryQuestion", "overwrite_directory_question?" },
    { "ThreeDimPng", "three_dim_png_rendering" },
    { "DefaultQuotationTextBegin", "default_quotation_text_begin:" },
    { "FileOpenErrorMessage", "file_open_error_message:" },
    { "QuotationErrorText", "quotation_error_text." },
    { "New_Project", "new_project" },
    { "SettingsHeader", "settingsHeader" },
    { "edit_flip_side_usage", "edit_bottom_usage" },
    { "flip_side", "bottom_usage" },
    { "lttIdentifier", "ltt_identifer" },
    { "measureSheet", "lst_measure_sheet" },
    { "loadingSystem", "lst_loading_system" },
    { "manual", "loading_system_manual" },
    { "paletteChange", "loading_system_palette_change" },
    { "paletteChangeLiftMaster", "loading_system_palette_change_lift_master" },
    { "paletteChangeLiftMasterSort", "loading_system_palette_change_lift_master_sort" },
    { "paletteChangeLiftMasterSortPullingDevice", "loading_system_palette_change_lift_master_sort_pulling_device" },
    { "onePalette", "loading_system_one_palette" },
    { "measuringCorner", "lst_measuring_corner" },
    { "sheetMetalStop", "lst_sheet_metal_stop" },
};

// Qt finds a catalogue entry by context and source text together. If this string differs from the
// context used in the catalogues, nothing matches and the source texts are shown untranslated.
constexpr const char* translationContext = "kelo::backend::JsUtil";

// "SetupTimeAbbr" -> "setup_time_abbr": an underscore before every upper-case
// letter but the first character, then all in lower case.
QByteArray snakeCase(const char* key)
{
    // Works on plain ASCII, as the keys in camelCaseKeys are. Neighbouring capitals each get their
    // own underscore, so "DimXInMm" becomes "dim_x_in_mm".
    QByteArray text;
    for (const char* c = key; *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            // Without this test "SetupTime" would become "_setup_time" and miss its catalogue
            // entry. A key that starts in lower case is unaffected: "lowerLeft" gives
            // "lower_left".
            if (c != key) {
                text += '_';
            }
            text += static_cast<char>(*c - 'A' + 'a');
        } else {
            // Existing underscores are kept, so "evaporate_beforeEachPart" becomes
            // "evaporate_before_each_part". An underscore followed by a capital would be doubled:
            // "New_Project" would give "new__project", which is why that key has an entry in
            // ownTextKeys with "new_project".
            text += *c;
        }
    }
    return text;
}

} // namespace

// Returns the untranslated text under which a key is looked up in the catalogues, or nothing for a
// key in none of the tables. It neither calls Qt's translation nor builds the map, so it can be
// used before translators are installed without fixing the language of later lookups. Process type
// identifiers are not searched here, although lookupTranslation knows them.
std::optional<QByteArray> translationSourceText(const QString& key)
{
    // Converted once, as the tables hold narrow strings; the comparisons below are by content and
    // case-sensitive. "material" and "Material" are separate keys in separate tables, yet both
    // have the source text "material".
    const QByteArray utf8 = key.toUtf8();
    // The tables are searched in the order in which createTranslationMap adds them, so a key
    // listed twice would resolve to the same entry in both functions. The table decides the form,
    // not the spelling of the key: "CreateTube" stands here and keeps its capitals, while
    // "CuttingGas" in the next table becomes "cutting_gas".
    for (const char* entry : sameTextKeys) {
        if (utf8 == entry) {
            return utf8;
        }
    }
    for (const char* entry : camelCaseKeys) {
        if (utf8 == entry) {
            return snakeCase(entry);
        }
    }
    // These source texts do not follow from the key by the rule above: "ManufacturingGraph" maps
    // to "graph", where snakeCase would give "manufacturing_graph".
    for (const auto& [entry, sourceText] : ownTextKeys) {
        if (utf8 == entry) {
            return QByteArray(sourceText);
        }
    }
    return std::nullopt;
}

namespace {

using TranslationMap = std::vector<std::pair<QString, QString>>;

// Builds the list of key and display text pairs that lookupTranslation searches. The order matters
// because the first match wins: process types come first, then the three tables, so a process type
// identifier that equals a table key would hide the table's entry.
TranslationMap createTranslationMap()
{
    TranslationMap map;
    // Every element of the four sources adds exactly one pair, so this sum is the final size and
    // the vector does not grow while being filled. A further source of keys belongs in the sum
    // too.
    map.reserve(
        std::size(processTypeNames) + std::size(sameTextKeys) + std::size(camelCaseKeys) + std::size(ownTextKeys));
    // Scripts pass a process type's identifier to show its display name.
    const Translater translater;
    for (const auto& entry : processTypeNames) {
        // The identifier is a view with its own length, so the size is passed along rather than
        // relying on a terminating NUL.
        const std::string_view identifier = toString(entry.value);
        map.emplace_back(QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size())),
            translater.processTypeName(entry.value));
    }
    const auto add = [&map](const char* key, const char* sourceText) {
        // translate returns the source text itself when no installed translator has an entry.
        // Without a catalogue "SetupTime" is therefore shown as "setup_time", and
        // "ErrorReadingFile", whose text is the key, as "ErrorReadingFile".
        map.emplace_back(QString::fromUtf8(key), QCoreApplication::translate(translationContext, sourceText));
    };
    for (const char* key : sameTextKeys) {
        add(key, key);
    }
    for (const char* key : camelCaseKeys) {
        // The temporary array lives until the end of this statement, so the pointer stays valid
        // throughout the call, and add stores only QStrings made from it. Keeping the pointer
        // beyond this line would leave it dangling.
        add(key, snakeCase(key).constData());
    }
    for (const auto& [key, sourceText] : ownTextKeys) {
        add(key, sourceText);
    }
    return map;
}

// Built on first use with the catalogues installed then, and never changed.
const TranslationMap& translationMap()
{
    // The language guarantees that a local static is initialised once, even if several threads
    // make the first call together; the others wait. After that the map is only read, so lookups
    // need no lock. Installing another translator later does not change texts already stored here.
    static const TranslationMap map = createTranslationMap();
    return map;
}

} // namespace

// Gives the display text for a key and always returns something to show. A known key without a
// translation yields its source text and no log entry, whereas an unknown one such as "Foo" comes
// back as "Foo" and is logged as an error.
QString lookupTranslation(const QString& key)
{
    // A linear search from the front, so its cost grows with the number of entries and a missing
    // key costs a full pass. Moving to a sorted or hashed container would have to preserve that
    // the earliest of equal keys wins.
    for (const auto& [entryKey, text] : translationMap()) {
        if (entryKey == key) {
            return text;
        }
    }
    // Logged on each call with an unknown key, so a script that asks for one in a loop repeats the
    // line.
    SPDLOG_ERROR("util.translate(): Missing key in translation map: \"{}\"", key.toStdString());
    return key;
}

} // namespace kelo::backend
