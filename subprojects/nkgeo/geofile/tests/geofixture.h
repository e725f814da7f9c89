/*
 * The text is kept as one raw string per section, and fixtureText joins them in file order into a
 * complete file with LF line ends. Each string starts right after its opening bracket and ends
 * with a newline, so the sections can be joined without separators. withCrLf then gives the bytes
 * the writer produces. Tests also use single sections to build shorter or faulty files.
 */
#pragma once
// A hand-written GEO file with every section and element kind, in the writer's canonical form
// (points numbered 1 to n in x-then-y order, sections in the writer's order).

#include <string>

namespace TnGeo::testing {

inline const char* const headerSection = R"(#~1
1.03
0
05.03.2026
0.000000000 0.000000000 0.000000000
100.000000000 50.000000000 0.000000000
5000.000000000
1
0.001000000
0
1
##~~
#~11
ab





0.000000000



1
0
0
0
0
0
0
0
0

##~~
#~END
)";

// Leaves the part open: whoever uses it adds further sections and the closing #~END.
inline const char* const partHead = R"(#~3
PART1
LASER

0.000000000 0.000000000 1.000000000
1.000000000 0.000000000 0.000000000 0.000000000
0.000000000 1.000000000 0.000000000 0.000000000
0.000000000 0.000000000 1.000000000 0.000000000
0.000000000 0.000000000 0.000000000 1.000000000
0.000000000 0.000000000 0.000000000
100.000000000 50.000000000 0.000000000
50.000000000 25.000000000 0.000000000
5000.000000000
1
0
0
0
0
##~~
#~30
WERKSTOFF@St37-20
#~TTINFO_END
)";

// The order is part of the fixture: (0, 50) comes before (50, 25) because x decides first.
// Otherwise the writer would renumber the points.
inline const char* const pointSection = R"(#~31
P
1
0.000000000 0.000000000 0.000000000
|~
P
2
0.000000000 50.000000000 0.000000000
|~
P
3
50.000000000 25.000000000 0.000000000
|~
P
4
100.000000000 0.000000000 0.000000000
|~
P
5
100.000000000 50.000000000 0.000000000
|~
##~~
)";

inline const char* const attributeSections = R"(#~36
ATT
1
18
MARK
PROCESS_TYPE
0
|~
#~ATTRIBUTE_END
#~38
BATT
2
5
x
|~
#~BEND_ATTRIBUTE_END
)";

// The segments form a closed chain through points 1, 4, 5 and 2 back to 1.
inline const char* const contourSection = R"(#~33

1 24 0
0
0.000000000 0.000000000 1.000000000
0.000000000 0.000000000 0.000000000
100.000000000 50.000000000 0.000000000
50.000000000 25.000000000 0.000000000
5000.000000000
0
##~~
#~331
LIN
0 0
1 4
|~
LIN
0 0
4 5
1
1
|~
CHA
1 0
5 2
|~
ARC
0 0
3 2 1
-1
|~
##~~
#~KONT_END
)";

// The last number before the text is its line count: 2 in the first TXT, 0 in the second, which
// has no lines.
inline const char* const elementSection = R"(#~32
PKT
3 0
3
|~
CIR
2 0
3
5.000000000
|~
FIL
0 0
3 1 2
1
|~
CLIN
0 2
1
1.000000000 0.000000000 0.000000000
|~
CCIR
0 2
3
2.500000000
|~
LED
7 0
1 3
0.500000000 1.500000000
|~
QUAD
1 1
1 4 5 2
3 4
|~
TXT
1 0
3
10.000000000 0.000000000 0.000000000
2.000000000 90.000000000
0 0 2
Hello  world
 second
|~
TXT
1 0
3
10.000000000 0.000000000 0.000000000
2.000000000 0.000000000
0 0 0
|~
##~~
)";

inline const char* const partCopySection = R"(#~34
COPY
2
1.000000000 0.000000000 0.000000000 10.000000000
0.000000000 1.000000000 0.000000000 20.000000000
0.000000000 0.000000000 1.000000000 0.000000000
0.000000000 0.000000000 0.000000000 1.000000000
#~TEXTINFO
a@b@c
###~TEXTINFO
##~~
)";

// A subpart has its own point table, again numbered from 1.
inline const char* const subpartSection = R"(#~35
S1
S2
S3
1.000000000 2.000000000 3.000000000
0.000000000 0.000000000 0.000000000
-1.000000000 0.000000000 0.000000000
0.250000000
7
##~~
#~31
P
1
1.000000000 1.000000000 0.000000000
|~
##~~
#~32
PKT
0 0
1
|~
##~~
#~37
PKT
0 1
1
|~
##~~
#~SUB_END
)";

// The text #D1 begins with # but must not be taken for a section mark.
inline const char* const bendingSection = R"(#~37
1 3 1
-0.000000000 -30.000000000
2.000000000 0.000000000
0.500000000
U1
#D1
2
7
8
##~~
#~371
LIN
4 1
2 5
|~
##~~
#~BIEG_END
)";

inline std::string fixtureText()
{
    return std::string(headerSection) + partHead + pointSection + attributeSections + contourSection + elementSection
        + partCopySection + subpartSection + bendingSection + "#~END\n#~EOF\n";
}

inline std::string withCrLf(const std::string& text)
{
    // Expects bare LF input; an existing CR LF would become CR CR LF.
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace TnGeo::testing
