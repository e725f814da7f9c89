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
        malloc_trim(0);
        const qint64 resident = residentBytes();
        qint64 held = 0;
        qint64 parsed = 0;
        const qint64 allocated = allocatedBytes();
        EXPECT_TRUE(parseSource(
            c.source, SourceForm::script,
            [&](const QQmlJS::Parser&, QQmlJS::AST::Node*) { parsed = allocatedBytes() - allocated; },
            [&] {
                held = std::max(held, residentBytes() - resident);
                return false;
            }));
        // Big enough that the blocks held at every ask are a small part.
        EXPECT_GT(parsed, qint64 { 16 } << 20);
        EXPECT_GE(held + (qint64 { 2 } << 20), parsed) << held << " held, " << parsed << " parsed";
    }
}

} // namespace
} // namespace kelo::backend
