/*
 * Fills an LstCreationParameters from a cereal input archive. load() reads the plain settings
 * straight into the value and the four enumerations into local strings, which byName() then looks
 * up in fixed tables of script names. An unknown name throws, so a load that returns has set all
 * four from a listed name.
 */
#pragma once
// The script form of an LST program's settings: every member is required and
// the enumerations arrive by name.

#include <nkcore/nkexception.h>

#include <cereal/cereal.hpp>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>

#include <array>
#include <string>
#include <utility>

namespace kelo::backend {

namespace lstforms {

// Compares exactly, case included, and `what` serves only the error text. With the corner table,
// "upperLeft" gives SheetCorner::upperLeft, while "UpperLeft" throws "Unknown sheet corner:
// UpperLeft".
template <class Enum, std::size_t N>
Enum byName(const std::array<std::pair<const char*, Enum>, N>& names, const std::string& name, const char* what)
{
    for (const auto& [text, value] : names) {
        if (name == text) {
            return value;
        }
    }
    throw NKexception(std::string("Unknown ") + what + ": " + name);
}

} // namespace lstforms

// {"programName", "lttIdentifier", "sheetThickness", "sheetMaterial",
// "measureSheet", "loadingSystem", "evaporate", "measuringCorner", "sheetMetalStop"}
struct ScriptLstParameters {
    cam::sheet::LstCreationParameters value;

    template <class Archive> void load(Archive& ar)
    {
        using nkcam::manufacturer::trumpf::lst::SheetCorner;
        using nkcam::manufacturer::trumpf::lst::TrumpfLoadingSystem;
        // The size must equal the number of entries: a larger one compiles but leaves a null text
        // at the end, which byName() would compare with the name. An enumerator not listed here
        // cannot be chosen by a script.
        static constexpr std::array<std::pair<const char*, TrumpfLoadingSystem>, 6> loadingSystems { {
            { "manual", TrumpfLoadingSystem::manual },
            { "paletteChange", TrumpfLoadingSystem::paletteChange },
            { "paletteChangeLiftMaster", TrumpfLoadingSystem::paletteChangeLiftMaster },
            { "onePalette", TrumpfLoadingSystem::onePalette },
            { "paletteChangeLiftMasterSort", TrumpfLoadingSystem::paletteChangeLiftMasterSort },
            { "paletteChangeLiftMasterSortPullingDevice",
                TrumpfLoadingSystem::paletteChangeLiftMasterSortPullingDevice },
        } };
        static constexpr std::array<std::pair<const char*, cam::LstEvaporateMode>, 3> evaporateModes { {
            { "none", cam::LstEvaporateMode::none },
            { "early", cam::LstEvaporateMode::early },
            { "beforeEachPart", cam::LstEvaporateMode::beforeEachPart },
        } };
        // Serves both measuringCorner and sheetMetalStop, so a name added here is accepted for
        // either.
        static constexpr std::array<std::pair<const char*, SheetCorner>, 4> corners { {
            { "lowerLeft", SheetCorner::lowerLeft },
            { "upperLeft", SheetCorner::upperLeft },
            { "lowerRight", SheetCorner::lowerRight },
            { "upperRight", SheetCorner::upperRight },
        } };
        std::string loadingSystem;
        std::string evaporate;
        std::string measuringCorner;
        std::string sheetMetalStop;
        ar(cereal::make_nvp("programName", value.programName), cereal::make_nvp("lttIdentifier", value.lttIdentifier),
            cereal::make_nvp("sheetThickness", value.sheetThickness),
            cereal::make_nvp("sheetMaterial", value.sheetMaterial),
            cereal::make_nvp("measureSheet", value.measureSheet), cereal::make_nvp("loadingSystem", loadingSystem),
            cereal::make_nvp("evaporate", evaporate), cereal::make_nvp("measuringCorner", measuringCorner),
            cereal::make_nvp("sheetMetalStop", sheetMetalStop));
        // The strings are filled by the archive call above, so the lookups have to follow it. They
        // run in this order and the first unknown name ends the load, by which time the plain
        // settings are already written: after an exception the value is only partly set.
        value.loadingSystem = lstforms::byName(loadingSystems, loadingSystem, "loading system");
        value.evaporate = lstforms::byName(evaporateModes, evaporate, "evaporate mode");
        value.measuringCorner = lstforms::byName(corners, measuringCorner, "sheet corner");
        value.sheetMetalStop = lstforms::byName(corners, sheetMetalStop, "sheet corner");
    }
};

} // namespace kelo::backend
