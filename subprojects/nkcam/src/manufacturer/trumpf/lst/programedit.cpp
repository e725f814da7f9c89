#include <fmt/format.h>
#include <nkcam/manufacturer/trumpf/asl/actionlisttext.h>
#include <nkcam/manufacturer/trumpf/lst/programedit.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <variant>

namespace nkcam::manufacturer::trumpf::lst {

namespace {

const std::string programmName = "PROGRAMM";

constexpr std::array<std::pair<const char*, std::uint32_t>, 3> nameFields { {
    { "EINRICHTEPLAN_INFO", 60 },
    { "PARTS_IN_PROGRAM", 10 },
    { "PARTS_IN_PROGRAM_POS", 20 },
} };

// The first row of the instance that is the main program and names it.
BlockDatum* mainProgramRow(ProgramBlock& block)
{
    for (BlockDatum& row : block.rows) {
        const auto type = row.values.find(20);
        if (type == row.values.end() || type->second != program::Value { std::string("HP") }) {
            continue;
        }
        if (row.values.count(10) != 0) {
            return &row;
        }
    }
    return nullptr;
}

// Folds one more field value into the agreed name; false on disagreement.
bool agree(std::string& name, const program::Value& value)
{
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr || (!name.empty() && *text != name)) {
        return false;
    }
    name = *text;
    return true;
}

} // namespace

void removeEmptyBlocks(Program& program)
{
    for (auto it = program.blocks.begin(); it != program.blocks.end();) {
        auto& instances = it->second;
        instances.erase(std::remove_if(instances.begin(), instances.end(),
                            [](const ProgramBlock& block) { return block.rows.empty(); }),
            instances.end());
        it = instances.empty() ? program.blocks.erase(it) : std::next(it);
    }
}

std::string originalProgramName(const Program& program)
{
    std::string name;
    for (const auto& [blockName, number] : nameFields) {
        const auto found = program.blocks.find(blockName);
        if (found == program.blocks.end()) {
            continue;
        }
        for (const ProgramBlock& block : found->second) {
            for (const BlockDatum& row : block.rows) {
                const auto value = row.values.find(number);
                if (value != row.values.end() && !agree(name, value->second)) {
                    return {};
                }
            }
        }
    }
    if (program.hasBlock(programmName)) {
        for (ProgramBlock block : program.blocks.find(programmName)->second) {
            if (const BlockDatum* row = mainProgramRow(block); row != nullptr && !agree(name, row->values.at(10))) {
                return {};
            }
        }
    }
    return name;
}

void setOriginalProgramName(Program& program, const std::string& name)
{
    for (const auto& [blockName, number] : nameFields) {
        const auto found = program.blocks.find(blockName);
        if (found == program.blocks.end()) {
            continue;
        }
        for (ProgramBlock& block : found->second) {
            for (BlockDatum& row : block.rows) {
                if (const auto value = row.values.find(number); value != row.values.end()) {
                    value->second = name;
                }
            }
        }
    }
    if (program.hasBlock(programmName)) {
        for (ProgramBlock& block : program.blocks.find(programmName)->second) {
            if (BlockDatum* row = mainProgramRow(block); row != nullptr) {
                row->values[10] = name;
            }
        }
    }
}

void addIdentifier(Program& program, const std::string& blockName, const program::Identifier& identifier,
    const program::Value& value, std::uint32_t instance)
{
    auto found = program.blocks.find(blockName);
    if (found == program.blocks.end()) {
        found = program.blocks.emplace(blockName, std::vector<ProgramBlock>(1)).first;
        found->second.front().rows.resize(1);
    }
    ProgramBlock& block = found->second.at(instance);
    block.identifiers[identifier.number] = identifier;
    for (BlockDatum& row : block.rows) {
        row.values[identifier.number] = value;
    }
}

void addRecord(Program& program, const std::string& blockName, const MicrojointDissectionSettings& record)
{
    std::uint32_t number = 0;
    auto add = [&](const char* name, const program::Value& value) {
        const char type = std::holds_alternative<std::string>(value) ? 'T' : 'Z';
        addIdentifier(program, blockName, program::Identifier { number, name, "", type }, value, 0);
        ++number;
    };
    auto flag = [](bool b) { return program::Value { std::int32_t { b ? 1 : 0 } }; };
    const auto& m = record.microjoints;
    add("VERSION", m.version);
    add("KEEPOUTERMICROJOINTS", flag(m.keepOuterMicrojoints));
    add("KEEPINNERMICROJOINTS", flag(m.keepInnerMicrojoints));
    add("FRAGMENTING", m.fragmenting);
    add("MACHINEMICROJOINTS", flag(m.machineMicrojoints));
    add("SHEETBENDUSERFACTOR", m.sheetBendUserFactor);
    add("TIMEPERFRAGMENTING", m.timePerFragmenting);
    add("HOLDERSDISTANCE", m.holdersDistance);
    add("HOLDERPEAKSDISTANCE", m.holderPeaksDistance);
    const auto& d = record.dissection;
    add("VERSION", d.version);
    add("MODE", d.mode);
    add("DISSECTION", flag(d.dissection));
    add("SIZEX", d.sizeX);
    add("SIZEY", d.sizeY);
    add("DISSECTINSIDE", flag(d.dissectInside));
    add("CONTOURDISTANCE", d.contourDistance);
}

std::string dump(const Program& program)
{
    std::ostringstream out;
    for (const auto& [name, instances] : program.blocks) {
        out << "Name: " << name << "\n";
        std::uint32_t counter = 0;
        for (const ProgramBlock& block : instances) {
            for (const BlockDatum& row : block.rows) {
                out << "\tBlockDatum " << counter << "\n";
                for (const auto& [number, value] : row.values) {
                    // A value needs its identifier, which its own instance declares.
                    const auto declared = block.identifiers.find(number);
                    if (declared == block.identifiers.end()) {
                        throw std::out_of_range(fmt::format(
                            "program block {} does not declare the identifier number {} of a value", name, number));
                    }
                    const std::string& unit = declared->second.unit;
                    out << "\t\t" << number << " (" << declared->second.name << ") --> ";
                    if (const auto* text = std::get_if<std::string>(&value)) {
                        out << "s \"" << *text << "\"";
                    } else if (const auto* integer = std::get_if<std::int32_t>(&value)) {
                        out << "i " << *integer;
                    } else {
                        out << "d " << std::get<double>(value);
                    }
                    if (!unit.empty()) {
                        out << " (" << unit << ")";
                    }
                    out << "\n";
                }
                if (!row.byteCode.empty()) {
                    out << "\t\tByte code:\n";
                    asl::writeActionList(out, row.byteCode);
                }
                ++counter;
            }
        }
    }
    return out.str();
}

} // namespace nkcam::manufacturer::trumpf::lst

namespace nkcam::manufacturer::trumpf {

std::string Program::originalProgramName() const
{
    return lst::originalProgramName(*this);
}

void Program::setOriginalProgramName(const std::string& name)
{
    lst::setOriginalProgramName(*this, name);
}

void Program::removeEmptyBlocks()
{
    lst::removeEmptyBlocks(*this);
}

std::string Program::dump() const
{
    return lst::dump(*this);
}

void Program::addIdentifier(const std::string& blockName, const program::Identifier& identifier,
    const program::Value& value, std::uint32_t instance)
{
    lst::addIdentifier(*this, blockName, identifier, value, instance);
}

void Program::addRecord(const std::string& blockName, const MicrojointDissectionSettings& record)
{
    lst::addRecord(*this, blockName, record);
}

} // namespace nkcam::manufacturer::trumpf
