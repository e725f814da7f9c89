/*
 * Writes a parsed drawing as DXF text, two lines for each group: the code, then the value.
 * generate walks the document in the order HEADER, TABLES, BLOCKS, ENTITIES and sends everything
 * through one Writer, which appends to the caller's string. The BLOCKS section is written empty.
 */
#include <nkgeo/d2/dxf/generate.h>
#include <nkgeo/d2/dxf/valueoutput.h>

namespace nkgeo::d2::dxf {

namespace {

// Keeps a reference to the caller's iterator, which must outlive the writer.
class Writer {
public:
    explicit Writer(std::back_insert_iterator<std::string>& out)
        : out_(out)
    {
    }

    void line(std::string_view text)
    {
        // A line break inside a name would start new groups, entities or sections: it becomes a blank.
        for (char c : text) {
            *out_ = (c == '\r' || c == '\n') ? ' ' : c;
        }
        *out_ = '\r';
        *out_ = '\n';
    }

    void lines(std::initializer_list<std::string_view> texts)
    {
        for (auto t : texts) {
            line(t);
        }
    }

    void group(const Group& g)
    {
        line(std::to_string(g.code));
        // valueOutputRule appends, so the buffer must be emptied first or the previous value would
        // be written again; reusing it saves an allocation for each group.
        buffer_.clear();
        valueOutputRule(buffer_, g.value);
        line(buffer_);
    }

private:
    std::back_insert_iterator<std::string>& out_;
    std::string buffer_;
};

} // namespace

// nullopt marks the one table that generate leaves out.
std::optional<std::string_view> tableNameSymbols(TableName table)
{
    if (table == TableName::BLOCK_RECORD) {
        return std::nullopt;
    }
    return toString(table);
}

void generate(std::back_insert_iterator<std::string>& out, const ParsedDxf& document)
{
    Writer w(out);
    w.lines({ "0", "SECTION", "2", "HEADER" });
    for (const auto& variable : document.headerVariables) {
        w.line("9");
        w.line(variable.name);
        for (const auto& g : variable.groups) {
            w.group(g);
        }
    }
    w.lines({ "0", "ENDSEC", "0", "SECTION", "2", "TABLES" });
    for (const auto& [table, entries] : document.tables) {
        const auto name = tableNameSymbols(table);
        if (!name) {
            continue;
        }
        w.lines({ "0", "TABLE", "2", *name, "70" });
        // The count comes from the entries themselves, so it matches what follows.
        w.line(std::to_string(entries.size()));
        for (const auto& entry : entries) {
            // The type group of a table entry is written here, so the entry must not hold its own;
            // an entity's groups are written as they are and must begin with theirs.
            w.lines({ "0", *name });
            for (const auto& g : entry) {
                w.group(g);
            }
        }
        w.lines({ "0", "ENDTAB" });
    }
    w.lines({ "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES" });
    for (const auto& entity : document.entities) {
        for (const auto& g : entity) {
            w.group(g);
        }
    }
    w.lines({ "0", "ENDSEC", "0", "EOF" });
}

std::string generate(const ParsedDxf& document)
{
    std::string text;
    auto out = std::back_inserter(text);
    generate(out, document);
    return text;
}

} // namespace nkgeo::d2::dxf
