#include <kelo/scripting/csvreader.h>

#include <boost/spirit/include/qi.hpp>

namespace kelo::backend {

namespace {

namespace qi = boost::spirit::qi;

using Iterator = std::string_view::const_iterator;
using Skipper = qi::blank_type;

struct CsvGrammar : qi::grammar<Iterator, CsvRows(), Skipper> {
    explicit CsvGrammar(char separator)
        : CsvGrammar::base_type(text)
    {
        // No skipper inside the quotes: blanks there are part of the field.
        quoted = qi::lexeme['"' >> *((qi::lit("\"\"") >> qi::attr('"')) | ~qi::char_('"')) >> '"'];
        // The skipper runs before every character, which drops blanks inside
        // the field as well; a separator that is a blank is therefore never seen.
        // A field that opens with a quote is a quoted one: without its closing
        // quote the text is no CSV, not a cell holding the rest of the line.
        unquoted = !qi::lit('"') >> *(qi::char_ - (qi::lit(separator) | qi::lit('\r') | qi::lit('\n')));
        field = quoted | unquoted;
        row = field % qi::lit(separator);
        text = row % qi::eol;
    }

    qi::rule<Iterator, std::string(), Skipper> quoted;
    qi::rule<Iterator, std::string(), Skipper> unquoted;
    qi::rule<Iterator, std::string(), Skipper> field;
    qi::rule<Iterator, std::vector<std::string>(), Skipper> row;
    qi::rule<Iterator, CsvRows(), Skipper> text;
};

} // namespace

std::optional<CsvRows> readCsv(std::string_view text, char separator)
{
    const CsvGrammar grammar(separator);
    CsvRows rows;
    Iterator first = text.begin();
    const bool matched = qi::phrase_parse(first, text.end(), grammar, qi::blank, rows);
    if (!matched || first != text.end()) {
        return std::nullopt;
    }
    return rows;
}

} // namespace kelo::backend
