/*
 * Provides the read access to a Program's blocks, addressed by block name, instance, row and
 * identifier number. Most queries go through instanceOf, which yields null for an absent block or
 * instance, and the typed value getters share cell for the lookup. Failed value, unit and action
 * lookups return an empty result and report through warn, while the counting and existence queries
 * stay silent.
 */
#include <nkcam/manufacturer/trumpf/program.h>

#include <algorithm>

namespace nkcam::manufacturer::trumpf {

namespace {

const std::string programmName = "PROGRAMM";

std::string missingBlock(const std::string& name)
{
    return "Warning: program block " + name + " does not exist.\n";
}

} // namespace

// Sorts PROGRAMM behind every other name, so SHEET_LOAD comes before it despite the alphabet.
// Testing a first also makes PROGRAMM compare false with itself, which a strict ordering needs.
bool BlockNameLess::operator()(const std::string& a, const std::string& b) const
{
    if (a == programmName) {
        return false;
    }
    if (b == programmName) {
        return true;
    }
    return a < b;
}

// A name whose instances all lack rows counts as absent, just like an unknown name.
bool Program::hasBlock(const std::string& name) const
{
    const auto found = blocks.find(name);
    if (found == blocks.end()) {
        return false;
    }
    return std::any_of(
        found->second.begin(), found->second.end(), [](const ProgramBlock& block) { return !block.rows.empty(); });
}

std::uint32_t Program::blockCount(const std::string& name) const
{
    // Once one instance has a row, all are counted: two instances of which one is empty give 2.
    return hasBlock(name) ? static_cast<std::uint32_t>(blocks.find(name)->second.size()) : 0;
}

// The pointer refers into blocks, so it must not be kept across changes to that block's list of
// instances.
const ProgramBlock* Program::instanceOf(const std::string& name, std::uint32_t instance) const
{
    if (!hasBlock(name)) {
        return nullptr;
    }
    const auto& instances = blocks.find(name)->second;
    return instance < instances.size() ? &instances[instance] : nullptr;
}

std::uint32_t Program::entryCount(const std::string& name, std::uint32_t instance) const
{
    const ProgramBlock* block = instanceOf(name, instance);
    return block ? static_cast<std::uint32_t>(block->rows.size()) : 0;
}

bool Program::hasIdentifier(const std::string& name, std::uint32_t number, std::uint32_t instance) const
{
    const ProgramBlock* block = instanceOf(name, instance);
    return block && block->identifiers.contains(number);
}

std::optional<std::string> Program::unitOf(const std::string& name, std::uint32_t number, std::uint32_t instance) const
{
    const ProgramBlock* block = instanceOf(name, instance);
    if (!block) {
        // An instance past the end also ends up here and is reported as a missing block.
        warn(missingBlock(name));
        return std::nullopt;
    }
    const auto found = block->identifiers.find(number);
    if (found == block->identifiers.end()) {
        warn("Warning: program block " + name + " does not contain an identifier number " + std::to_string(number)
            + ".\n");
        return std::nullopt;
    }
    return found->second.unit;
}

program::Identifier Program::identifier(const std::string& name, std::uint32_t number, std::uint32_t instance) const
{
    // Unlike the other lookups, this one throws std::out_of_range when a name, instance or number
    // is missing, and it also finds identifiers in blocks without rows.
    return blocks.at(name).at(instance).identifiers.at(number);
}

const asl::ActionList& Program::entryActions(const std::string& name, std::uint32_t row, std::uint32_t instance) const
{
    // Static because the method returns a reference, which must outlive the call when there is
    // nothing to return.
    static const asl::ActionList empty;
    const ProgramBlock* block = instanceOf(name, instance);
    if (!block) {
        warn(missingBlock(name));
        return empty;
    }
    if (row >= block->rows.size()) {
        warn("Warning: program block " + name + " does not have entry " + std::to_string(row) + ".\n");
        return empty;
    }
    return block->rows[row].byteCode;
}

// Finds the stored value without looking at its type. A row past the end and a number missing from
// the row give the same warning and null.
const program::Value* Program::cell(
    const std::string& name, std::uint32_t number, std::uint32_t row, std::uint32_t instance) const
{
    const ProgramBlock* block = instanceOf(name, instance);
    if (!block) {
        warn(missingBlock(name));
        return nullptr;
    }
    if (row < block->rows.size()) {
        const auto found = block->rows[row].values.find(number);
        if (found != block->rows[row].values.end()) {
            return &found->second;
        }
    }
    warn("Warning: program block " + name + " does not contain data for the identifier number " + std::to_string(number)
        + " at entry #" + std::to_string(row) + ".\n");
    return nullptr;
}

std::optional<std::string> Program::stringValue(
    const std::string& name, std::uint32_t number, std::uint32_t row, std::uint32_t instance) const
{
    const program::Value* value = cell(name, number, row, instance);
    // A cell of another type yields an empty optional without a warning; only a missing cell is
    // reported, by cell.
    if (const auto* text = value ? std::get_if<std::string>(value) : nullptr) {
        return *text;
    }
    return std::nullopt;
}

std::optional<double> Program::numberValue(
    const std::string& name, std::uint32_t number, std::uint32_t row, std::uint32_t instance) const
{
    const program::Value* value = cell(name, number, row, instance);
    if (!value) {
        return std::nullopt;
    }
    // Integers are accepted as well, since every 32-bit integer fits a double exactly. Text is not
    // parsed.
    if (const auto* integer = std::get_if<std::int32_t>(value)) {
        return static_cast<double>(*integer);
    }
    if (const auto* real = std::get_if<double>(value)) {
        return *real;
    }
    return std::nullopt;
}

std::optional<std::int32_t> Program::integerValue(
    const std::string& name, std::uint32_t number, std::uint32_t row, std::uint32_t instance) const
{
    const program::Value* value = cell(name, number, row, instance);
    // A real is not converted, so a cell holding 2.0 yields an empty optional.
    if (const auto* integer = value ? std::get_if<std::int32_t>(value) : nullptr) {
        return *integer;
    }
    return std::nullopt;
}

void Program::warn(const std::string& line) const
{
    // Without a warning stream the message is dropped. Callers supply the line ending.
    if (warnings) {
        *warnings << line;
    }
}

} // namespace nkcam::manufacturer::trumpf
