#pragma once
// The LST text of a program: "BD", the unit line, every block instance with
// its identifier lines and data rows, the NC text of the rows, "ED"; every
// line ends in CR LF.

#include <nkcam/manufacturer/trumpf/program.h>

#include <functional>
#include <memory>
#include <string>

namespace nkcam::manufacturer::trumpf {

class Write {
public:
    // Appends the NC text of a byte code, framed by "START_TEXT\r\n" and
    // "STOP_TEXT\r\n", and tells whether it could.
    using ByteCodeWriter = std::function<bool(const asl::ActionList&, std::string&)>;

    // Without a byte-code writer a row that must be translated fails the text.
    Write(std::shared_ptr<const Program> program, bool translateByteCode, ByteCodeWriter byteCodeWriter = {});

    // A new text each run; false when a block failed, the reason in error()
    // and in the log. A real that is not finite fails the text.
    bool generateTextCode();
    // Appends every instance of the named block; the name must be the program's.
    bool generateBlockTextCode(const std::string& name);

    const std::string& error() const { return m_error; }

    // The writers of one row line and of the identifier lines of one block
    // instance; a new one for every row and every instance.
    struct DataMapGrammar;
    struct IdentifierGrammar;

    std::shared_ptr<const Program> program;
    bool translateByteCode = true;
    std::shared_ptr<std::string> text;

private:
    bool fail(std::string message);

    ByteCodeWriter m_byteCodeWriter;
    std::string m_error;
};

namespace lst {

// The identifier line "MM,AT,1,<number in 4>,1,1,,<'name' in 50>,,'<unit>',<type>" with CR LF.
void appendIdentifierLine(std::string& out, const program::Identifier& identifier);
// "DA," and the values, a continuation "\r\n*  " after every tenth separator;
// false (nothing more written) for a row without values.
bool appendRowLine(std::string& out, const program::DataMap& values);

} // namespace lst

} // namespace nkcam::manufacturer::trumpf
