/*
 * Turns a Program into LST text, appending everything to one shared string. generateTextCode
 * writes the frame and hands each block name to generateBlockTextCode, which writes every instance
 * as an identifier table followed by its data rows and their optional program text. The two
 * grammar structs format single lines and are also reachable through the free functions in lst. A
 * failure stores a message in m_error, returns false and leaves the text written so far in place.
 */
#include <nkcam/manufacturer/trumpf/lst/valueformat.h>
#include <nkcam/manufacturer/trumpf/lst/write.h>
#include <nkcam/nkcamexception.h>
#include <spdlog/spdlog.h>

#include <utility>

namespace nkcam::manufacturer::trumpf {

// Keeps no state.
struct Write::IdentifierGrammar {
    // Number 20 named Typ, with no unit and type Z, gives "MM,AT,1,  20,1,1,,'Typ'", then 45
    // spaces, then ",,'',Z".
    void append(std::string& out, const program::Identifier& identifier) const
    {
        out += "MM,AT,1,";
        const std::string number = std::to_string(identifier.number);
        // The sizes are unsigned, so without this check a number of five digits would wrap the
        // subtraction to a huge count. The name padding below is guarded for the same reason.
        if (number.size() < 4) {
            out.append(4 - number.size(), ' ');
        }
        out += number;
        out += ",1,1,,";
        const std::size_t quoted = identifier.name.size() + 2;
        out += '\'';
        out += identifier.name;
        out += '\'';
        if (quoted < 50) {
            out.append(50 - quoted, ' ');
        }
        out += ",,'";
        out += identifier.unit;
        out += "',";
        out += identifier.type;
        out += "\r\n";
    }
};

// Counts the separators of the row it writes.
struct Write::DataMapGrammar {
    std::uint32_t separators = 0;

    // Returns false for a row without values, after "DA," has already been appended.
    bool append(std::string& out, const program::DataMap& values)
    {
        separators = 0;
        out += "DA,";
        if (values.empty()) {
            return false;
        }
        bool first = true;
        for (const auto& [number, value] : values) {
            if (!first) {
                out += ',';
                // The break comes after the comma and only when another value follows: 10 values
                // have 9 separators and stay on one line, while 28 values break before the 11th
                // and the 21st.
                if (++separators % 10 == 0) {
                    out += "\r\n*  ";
                }
            }
            first = false;
            lst::appendRowValue(out, value);
        }
        out += "\r\n";
        return true;
    }
};

namespace lst {

void appendIdentifierLine(std::string& out, const program::Identifier& identifier)
{
    Write::IdentifierGrammar {}.append(out, identifier);
}

bool appendRowLine(std::string& out, const program::DataMap& values)
{
    return Write::DataMapGrammar {}.append(out, values);
}

} // namespace lst

namespace {

void appendTextSection(std::string& out, const std::string& textCode)
{
    out += "START_TEXT\r\n";
    // Only '\n' is widened. STOP_TEXT gets a line of its own when the text ends with a newline,
    // since none is added here.
    for (const char c : textCode) {
        if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    out += "STOP_TEXT\r\n";
}

} // namespace

Write::Write(std::shared_ptr<const Program> program, bool translateByteCode, ByteCodeWriter byteCodeWriter)
    : program(std::move(program))
    , translateByteCode(translateByteCode)
    , m_byteCodeWriter(std::move(byteCodeWriter))
{
}

bool Write::fail(std::string message)
{
    m_error = std::move(message);
    spdlog::error("{}", m_error);
    return false;
}

bool Write::generateTextCode()
{
    // A new string is allocated for each run, so a result already handed out is not overwritten.
    text = std::make_shared<std::string>();
    m_error.clear();
    *text += "BD\r\n";
    *text += program->metric ? "SET_METRIC\r\n" : "SET_INCH\r\n";
    for (const auto& entry : program->blocks) {
        if (!generateBlockTextCode(entry.first)) {
            return false;
        }
    }
    *text += "ED\r\n";
    return true;
}

bool Write::generateBlockTextCode(const std::string& name)
{
    // Lets a single block be generated without a preceding generateTextCode; if text exists, the
    // block is appended to it.
    if (!text) {
        text = std::make_shared<std::string>();
    }
    std::string& out = *text;
    // at() throws std::out_of_range for a name the program does not hold.
    for (const ProgramBlock& block : program->blocks.at(name)) {
        out += "C\r\nBEGIN_";
        out += name;
        out += "\r\nC\r\nZA,MM,";
        out += std::to_string(block.identifiers.size());
        out += "\r\n";
        const IdentifierGrammar identifierGrammar {};
        for (const auto& entry : block.identifiers) {
            identifierGrammar.append(out, entry.second);
        }
        out += "C\r\nZA,DA,";
        out += std::to_string(block.rows.size());
        out += "\r\n";
        for (const BlockDatum& row : block.rows) {
            try {
                if (!DataMapGrammar {}.append(out, row.values)) {
                    m_error = "a row of block " + name + " holds no value";
                    return false;
                }
            } catch (const nkcam::Exception& e) {
                // The formatter does not know where its value belongs, so the block name is added
                // here.
                return fail(std::string(e.what()) + " (block " + name + ")");
            }
            // Translated byte code takes precedence over stored text. With translation off, or no
            // byte code in the row, the stored text is used if there is any.
            if (translateByteCode && !row.byteCode.empty()) {
                if (!m_byteCodeWriter || !m_byteCodeWriter(row.byteCode, out)) {
                    return fail("Error: cannot generate text code from byte code.");
                }
            } else if (!row.textCode.empty()) {
                appendTextSection(out, row.textCode);
            }
        }
        out += "ENDE_";
        out += name;
        out += "\r\n";
    }
    return true;
}

} // namespace nkcam::manufacturer::trumpf
