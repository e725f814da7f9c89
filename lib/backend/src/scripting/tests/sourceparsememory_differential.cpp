// The memory held by the reading of a source before its parse, against what
// the engine's parser then allocates: a release program, as the sanitizers'
// allocators keep no count of the system allocator's own.
#include "guards/sourceparse.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace kelo::backend {
namespace {

QString repeated(const QString& item, int n)
{
    QStringList items;
    for (int i = 0; i < n; ++i) {
        items.append(item);
    }
    return items.join(QString());
}

qint64 residentBytes()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<qint64>(resident) * sysconf(_SC_PAGESIZE);
}

qint64 allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

// The blocks of memory held at every ask, and those the parser took between
// the last ask and the end of its reading.
constexpr qint64 slack = qint64 { 2 } << 20;

struct Reading {
    // The most the reading held at once, by the system's count of the
    // program's resident memory.
    qint64 held = 0;
    // What the parser took, by the allocator's count.
    qint64 parsed = 0;
};

Reading readAndParse(const QString& source)
{
    malloc_trim(0);
    const qint64 resident = residentBytes();
    Reading reading;
    const qint64 allocated = allocatedBytes();
    EXPECT_TRUE(parseSource(
        source, SourceForm::script,
        [&](const QQmlJS::Parser&, QQmlJS::AST::Node*) { reading.parsed = allocatedBytes() - allocated; },
        [&] {
            reading.held = std::max(reading.held, residentBytes() - resident);
            return false;
        }));
    return reading;
}

// What the reading holds covers what the parser then takes, measured by the
// allocator: of the forms the parser takes most of a token for (nested
// operators, brackets, statements, loops and functions), and of sources in
// which a slash the parser reads as a division or a regular expression, by
// its state, would have the reading take code for the inside of a string or
// a template.
TEST(SourceParse, TheReadingHoldsWhatTheParseTakes)
{
    const int n = 100000;
    const QString list = "[" + repeated("0,", 2 * n) + "0]";
    struct Case {
        std::string form;
        QString source;
    };
    const std::vector<Case> cases {
        { "a list", list },
        { "negations", QString(3 * n, QLatin1Char('!')) + "x" },
        { "brackets", QString(2 * n, QLatin1Char('[')) + QString(2 * n, QLatin1Char(']')) },
        { "blocks", QString(2 * n, QLatin1Char('{')) + QString(2 * n, QLatin1Char('}')) },
        { "labels", repeated("a:", 2 * n) + "1" },
        { "if statements", repeated("if(1)", n) + "1" },
        { "loops", repeated("for(;;)", n) + "1" },
        { "arrow functions", repeated("a=>", n) + "1" },
        { "arrow functions with blocks", repeated("a=>{", n) + QString(n, QLatin1Char('}')) },
        { "assignments", repeated("a=", 2 * n) + "1" },
        { "a division after a function expression", "var f = function () {} /`/; `" + list + "`; 1" },
        { "a division after a class expression", "var c = class {} /`/; `" + list + "`; 1" },
        { "a division after an object in a conditional", "var o = c ? 1 : {} /`/; `" + list + "`; 1" },
        { "a division after a member named by a keyword", "var d = a.if(1) /`/; `" + list + "`; 1" },
        { "a division after of as a name", "var of = 1; of /`/; `" + list + "`; 1" },
        { "a regular expression after yield", "function* g() { yield /'/; " + list + "; '' }" },
        { "a regular expression after an increment", "var i = ++/'/.lastIndex; " + list + "; ''" },
        { "a regular expression after a block after return", "function r() { return\n{} /'/; " + list + "; '' }" },
        { "a division after a function expression, then a comment",
            "var f = function () {} /\\//; /*\n" + list + "\n*/" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const Reading reading = readAndParse(c.source);
        // Big enough that the blocks held at every ask are a small part.
        EXPECT_GT(reading.parsed, qint64 { 16 } << 20);
        EXPECT_GE(reading.held + slack, reading.parsed) << reading.held << " held, " << reading.parsed << " parsed";
    }
}

// Every kind of token a slash may follow, in each place it may stand, the
// slash then read by the parser as a division or a regular expression: a
// list after it, which a reading of the slash the other way would take for
// the inside of a string or a template, is counted as the parser reads it.
TEST(SourceParse, EverySlashIsCountedAsTheParserReadsIt)
{
    const QString list = "[" + repeated("0,", 100000) + "0]";
    struct Place {
        const char* before;
        const char* after;
    };
    // What stands before the slash (its last token the one the slash
    // follows), and what closes what it opened.
    const std::vector<Place> places {
        { "var x = 1; x", "" },
        { "1", "" },
        { "'s'", "" },
        { "`t`", "" },
        { "`${1}`", "" },
        { "this", "" },
        { "null", "" },
        { "true", "" },
        { "/r/", "" },
        { "/r/\\n{}", "" },
        { "[1]", "" },
        { "f(1)", "" },
        { "(1)", "" },
        { "if (1)", "" },
        { "while (0)", "" },
        { "for (;0;)", "" },
        { "with ({})", "" },
        { "a.if(1)", "" },
        { "a.return", "" },
        { "a.typeof", "" },
        { "a.yield", "" },
        { "{}", "" },
        { "x = {}", "" },
        { "x = {a: {}}", "" },
        { "x = function () {}", "" },
        { "x = class {}", "" },
        { "x = () => {}", "" },
        { "x = c ? 1 : {}", "" },
        { "function d() {}", "" },
        { "switch (1) {}", "" },
        { "try {} finally {}", "" },
        { "if (0) {} else", "" },
        { "x = () =>", "" },
        { "`${", "}`" },
        { "function r() { return", "}" },
        { "function r() { return\n{}", "}" },
        { "typeof", "" },
        { "void", "" },
        { "new", "" },
        { "'a' in", "" },
        { "x =", "" },
        { "x +=", "" },
        { "1 *", "" },
        { "1 <", "" },
        { "!", "" },
        { "c ? 1 :", "" },
        { "function* g() { yield", "}" },
        { "var yield = 1; yield", "" },
        { "x++", "" },
        { "++", "" },
        { "x\n++", "" },
        { "var of = 1; of", "" },
        { "var get = 1; get", "" },
        { "var set = 1; set", "" },
        { "var static = 1; static", "" },
        { "var as = 1; as", "" },
        { "var from = 1; from", "" },
    };
    // After the slash: a text the one reading ends where the other goes on,
    // in a statement and in an expression.
    const std::vector<std::pair<QString, QString>> hides {
        { " /`/; `", "`; 0" },
        { " /'/; '", "'; 0" },
        { " /'/; ", "; ''" },
        { " /`/; ", "; ``" },
        { " /`/, `", "`, 0" },
        { " /'/, '", "', 0" },
        { " /'/, ", ", ''" },
        { " /`/, ", ", ``" },
    };
    for (const Place& place : places) {
        for (const auto& [open, close] : hides) {
            const QString source = QString::fromUtf8(place.before).replace(QStringLiteral("\\n"), QStringLiteral("\n"))
                + open + list + close + QString::fromUtf8(place.after);
            SCOPED_TRACE(source.left(40).toStdString());
            const Reading reading = readAndParse(source);
            // Where the parser stops before the list, there is nothing to
            // count.
            if (reading.parsed > (qint64 { 4 } << 20)) {
                EXPECT_GE(reading.held + slack, reading.parsed)
                    << reading.held << " held, " << reading.parsed << " parsed";
            }
        }
    }
}

} // namespace
} // namespace kelo::backend
