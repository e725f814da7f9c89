/*
 * These tests run GEO text through the reader and the writer and compare models, bytes or error
 * messages. Most start from the shared fixture text, changed by string replacement, so they depend
 * on its exact lines and line numbers. The local helpers wrap the stream calls: one parses a
 * string, one writes a model to a string, and one turns a read error into a message and line that
 * tables of cases can compare. Further tests feed damaged input and build default objects over
 * dirty memory.
 */
#include "describe.h"
#include "geofixture.h"

#include <gtest/gtest.h>
#include <tngeo/geofileio.h>
#include <tngeo/partcopy.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <random>
#include <sstream>
#include <string>

using namespace TnGeo;
using namespace TnGeo::testing;

namespace {

std::shared_ptr<TcGeoFile> read(const std::string& text)
{
    std::istringstream in(text);
    return readGeoFile(in);
}

std::string write(const TiGeoFile& file, bool compact = false)
{
    std::ostringstream out;
    writeGeoFile(file, out, compact);
    return out.str();
}

// Message and line of the read error, or "read" when the text reads.
std::pair<std::string, std::uint64_t> readError(const std::string& text)
{
    try {
        read(text);
    } catch (const TcReadException& e) {
        return { e.getMessage(), e.getLineNumber() };
    }
    return { "read", 0 };
}

TEST(GeoFile, HandWrittenFileReadsEveryField)
{
    const auto file = read(fixtureText());
    const auto& h = file->getHeader();
    EXPECT_EQ(h.getVersion(), 1.03);
    EXPECT_EQ(h.getDate(), "05.03.2026");
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(h.getMaxPoint(), (TcPoint { 100, 50, 0 }));
    EXPECT_EQ(h.getReal3(), 0.001);
    EXPECT_EQ(h.getIdentifier(), "ab");
    EXPECT_EQ(h.getInteger5(), 1);
    // ASSERT rather than EXPECT: the test must stop here if the list has another size, because the
    // next line indexes into it. The same holds before the other indexed or dereferenced results.
    ASSERT_EQ(file->getParts().size(), 1u);
    const auto& p = *file->getParts()[0];
    EXPECT_EQ(p.getTechnology(), "LASER");
    EXPECT_EQ(p.getMatrix()[5], 1.0);
    EXPECT_EQ(p.getTechnologyInfo().at("WERKSTOFF"), "St37-20");
    EXPECT_EQ(p.getPoints().size(), 5u);
    // The map key is the attribute's own number, not its position. The 18 that follows it in the
    // fixture is not among the values; these begin at MARK.
    EXPECT_EQ(p.getAttributes().at(1)->getValues(), (std::vector<std::string> { "MARK", "PROCESS_TYPE", "0" }));
    EXPECT_EQ(p.getBendAttributes().at(2)->getType(), 5);
    ASSERT_EQ(p.getContours().size(), 1u);
    const auto& contour = *p.getContours()[0];
    EXPECT_EQ(contour.getType(), 24);
    ASSERT_EQ(contour.getElements().size(), 4u);
    EXPECT_EQ(contour.getElements()[1]->getAttributeNumbers(), (std::vector<std::int32_t> { 1 }));
    const auto* chamfer = dynamic_cast<const TiLineSegment*>(contour.getElements()[2].get());
    ASSERT_TRUE(chamfer);
    EXPECT_TRUE(chamfer->isChamfer());
    const auto* arc = dynamic_cast<const TiArcSegment*>(contour.getElements()[3].get());
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->getDirection(), -1);
    // The nine entries follow file order, which is why index 7 below is the first of the two TXT
    // elements.
    ASSERT_EQ(p.getElements().size(), 9u);
    const auto* text = dynamic_cast<const TiTextElement*>(p.getElements()[7].get());
    ASSERT_TRUE(text);
    // Text lines are kept as they stand: the double space in the first and the leading space in
    // the second must survive.
    EXPECT_EQ(text->getLines(), (std::vector<std::string> { "Hello  world", " second" }));
    EXPECT_EQ(text->getAngle(), 90.0);
    ASSERT_EQ(p.getPartCopies().size(), 1u);
    // The fixture line is a@b@c. The split is at the first separator, so the key is a and the
    // later @ stays in the value.
    EXPECT_EQ(p.getPartCopies()[0]->getInformation().at("a"), "b@c");
    // Matrix entries are held in file order, row after row: index 3 is the fourth number of the
    // first row, here 10.
    EXPECT_EQ(p.getPartCopies()[0]->getMatrix()[3], 10.0);
    ASSERT_EQ(p.getSubparts().size(), 1u);
    // Inside a subpart, section 37 holds a second list of elements; directly under a part the same
    // number starts a bending.
    EXPECT_EQ(p.getSubparts()[0]->getSecondElements().size(), 1u);
    ASSERT_EQ(p.getBendings().size(), 1u);
    const auto& bending = *p.getBendings()[0];
    // The sign bit is tested because -0.0 == 0.0 holds, so a plain comparison with zero could not
    // show a lost minus sign.
    EXPECT_TRUE(std::signbit(bending.getAngle()));
    EXPECT_EQ(bending.getText2(), "#D1");
    EXPECT_EQ(bending.getAttributeNumbers(), (std::vector<std::int32_t> { 7, 8 }));
}

// The byte layout of every section: the fixture is in the writer's own form, so writing what
// was read gives it back byte for byte, with CR LF line ends.
TEST(GeoFile, WriterReproducesEverySectionByteForByte)
{
    // LF, CR LF and bare CR input must all give this one text, since the writer ends its lines
    // with CR LF whatever was read.
    const std::string expected = withCrLf(fixtureText());
    EXPECT_EQ(write(*read(fixtureText())), expected);
    EXPECT_EQ(write(*read(expected)), expected);
    std::string crOnly = fixtureText();
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    EXPECT_EQ(write(*read(crOnly)), expected);

    // This header is built through setters alone. Fields not set here must default to the zeros
    // and blank lines of headerSection, or the comparison fails.
    TcGeoFile header;
    TcHeader h;
    h.setVersion(1.03);
    h.setDate("05.03.2026");
    h.setMaxPoint({ 100, 50, 0 });
    h.setArea(5000);
    h.setInteger2(1);
    h.setReal3(0.001);
    h.setPartCount(1);
    h.setIdentifier("ab");
    h.setInteger5(1);
    header.setHeader(h);
    EXPECT_EQ(write(header), withCrLf(std::string(headerSection) + "#~EOF\n"));
}

TEST(GeoFile, WriteThenReadGivesTheSameModelFieldByField)
{
    const auto original = read(fixtureText());
    const auto again = read(write(*original));
    EXPECT_EQ(describe(*again), describe(*original));
    // Points are renumbered in x-then-y order and every reference follows.
    auto part = std::make_shared<TcPart>(dynamic_cast<const TcPart&>(*original->getParts()[0]));
    // Points 1 to 5 become 10 to 50 with the same coordinates. The writer must number them 1 to 5
    // again, so the segment from 50 to 10 comes back as 5 to 1.
    PointTable renumbered;
    for (const auto& [n, p] : part->getPoints()) {
        renumbered[n * 10] = p;
    }
    part->setPoints(renumbered);
    // The part holds this segment by shared pointer, so moving its end point further down changes
    // what the same file object writes.
    auto line = std::make_shared<TcLineSegment>();
    line->setStartPoint(50);
    line->setEndPoint(10);
    // The copied elements, contours and bendings still name points 1 to 5, which the new table
    // lacks. They are replaced or emptied, or the write would end in out_of_range.
    part->setElements({ line });
    part->setContours({});
    part->setBendings({});
    TcGeoFile file;
    file.setParts({ part });
    const auto back = read(write(file));
    const auto* written = dynamic_cast<const TiLineSegment*>(back->getParts()[0]->getElements()[0].get());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->getStartPoint(), 5);
    EXPECT_EQ(written->getEndPoint(), 1);
    // A reference to a point that does not exist stops the write.
    line->setEndPoint(11);
    EXPECT_THROW(write(file), std::out_of_range);
}

TEST(GeoFile, CompactPartHeadersLeaveOutZeroOptionalIntegers)
{
    auto part = std::make_shared<TcPart>();
    part->setInteger5(9);
    TcGeoFile file;
    file.setParts({ part });
    const std::string compact = write(file, true);
    const std::string full = write(file, false);
    // Six bytes are two lines of one digit plus CR LF. The 9 is not in the compact text, so
    // reading that gives 0 for integer 5, while the full form keeps it.
    EXPECT_EQ(full.size(), compact.size() + 6);
    EXPECT_EQ(read(compact)->getParts()[0]->getInteger5(), 0);
    EXPECT_EQ(read(full)->getParts()[0]->getInteger5(), 9);
}

TEST(GeoFile, TheFrame)
{
    // The end marker alone is a complete file; neither a header nor a part is required for
    // reading.
    EXPECT_TRUE(read("#~EOF\r\n")->getParts().empty());
    // A file that ends right after its end marker is read, as is anything after the marker.
    EXPECT_TRUE(read("#~EOF")->getParts().empty());
    EXPECT_TRUE(read("#~EOF trailing\nrubbish")->getParts().empty());
    const std::string header = headerSection;
    // A repeated header replaces the earlier one. The newlines around ab limit the replacement to
    // the identifier's own line.
    std::string second = header;
    second.replace(second.find("\nab\n"), 4, "\ncd\n");
    EXPECT_EQ(read(header + second + "#~EOF\n")->getHeader().getIdentifier(), "cd");
    // A part before the header is read; written back, the header comes first.
    const std::string partOnly
        = "#~3\n\n\n\n0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n0 0 0\n0 0 0\n0 0 0\n0\n0\n0\n0\n##~~\n#~END\n";
    // This part head has three integers after the area where partHead has five; the reader accepts
    // the shorter form too.
    const auto swapped = read(partOnly + header + "#~EOF\n");
    EXPECT_EQ(swapped->getParts().size(), 1u);
    // rfind with position 0 can match only at index 0, so this is a test for how the text starts.
    EXPECT_EQ(write(*swapped).rfind("#~1\r\n", 0), 0u);
    // Any top-level line other than the header and end markers starts a part.
    EXPECT_EQ(read("#~99" + partOnly.substr(3) + "#~EOF\n")->getParts().size(), 1u);
}

TEST(GeoFile, ReadErrorsSayWhatAndWhere)
{
    const std::string header = headerSection;
    const std::string partStart = std::string(partHead);
    struct Case {
        std::string text;
        std::string message;
        std::uint64_t line;
    };
    // The searched text must occur: find would otherwise return npos, and replace would throw
    // out_of_range before anything is parsed.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string oldHeader = replaced(header, "1.03\n", "1.02\n");
    const Case cases[] = {
        { "", "Unexpected end of file.", 1 },
        { "#~1 \n", "Expected new line, but found ' '.", 1 },
        { " #~1\n", "Expected new line, but found ' #~1'.", 1 },
        { "#~EOF1\n", "Unexpected end of file.", 2 },
        { header, "Unexpected end of file.", 36 },
        // 1.02 reads 13 extension lines, so line 14 must close the block.
        { oldHeader, "Expected section end '##~~', but found '0'.", 27 },
        { replaced(header, "05.03.2026", "05 03 2026"), "Expected new line, but found ' 03 2026'.", 4 },
        { header + partStart + "#~31\nP\n1\n0 0 0\n|~\nP\n1\n1 1 1\n|~\n", "Duplicate point number 1.", 66 },
        { header + partStart + "#~32\nlin\n0 0\n", "Unknown element type lin.", 60 },
        { header + partStart + "#~32\nLIN\n0 0\n1 2\n|~ \n", "Expected new line, but found ' '.", 62 },
        { header + partStart + "#~32\nLIN\n0 0\n1 2\n|x\n", "Expected element end '|~', but found '|x'.", 62 },
        { header + partStart + "#~34\n", "Unexpected end of file.", 59 },
        { header + partStart + "#~30\nkey\nx\n", "Missing separator in attribute line 'key'.", 60 },
        { header + partStart + "#~99\nx\n", "Expected section end 'END', but found '99'.", 59 },
        { header + partStart + "#~33\n\n1 24 0\n0\n0 0 1\n0 0 0\n0 0 0\n0 0 0\n0\n0\n##~~\n#~34\nx\n",
            "Expected section end 'KONT_END', but found '34'.", 70 },
    };
    for (const auto& c : cases) {
        const auto [message, line] = readError(c.text);
        EXPECT_EQ(message, c.message) << c.text.substr(0, 80);
        EXPECT_EQ(line, c.line) << c.text.substr(0, 80);
    }
}

// A thickness that is negative or beyond any sheet would flow into every area,
// weight and price; zero is the writer's "no thickness" and stays readable.
TEST(GeoFile, SheetThicknessIsFiniteAndInRange)
{
    auto withThickness = [](const std::string& thickness) {
        std::string text = fixtureText();
        const std::string line = "\n\n0.000000000\n";
        text.replace(text.find(line), line.size(), "\n\n" + thickness + "\n");
        return text;
    };
    struct Case {
        std::string thickness;
        std::string message;
        std::uint64_t line;
    };
    // Both limits are allowed. Out-of-range messages show the parsed number printed anew, so 1e308
    // appears as 1e+308, while 1e400 and nan already fail as numbers and are quoted as they stood
    // in the text.
    const Case cases[] = {
        { "-2", "Expected sheet thickness from 0 to 1000, but found '-2'.", 20 },
        { "-0.001", "Expected sheet thickness from 0 to 1000, but found '-0.001'.", 20 },
        { "1e308", "Expected sheet thickness from 0 to 1000, but found '1e+308'.", 20 },
        { "1000.5", "Expected sheet thickness from 0 to 1000, but found '1000.5'.", 20 },
        { "1e400", "Expected double, but found '1e400'.", 20 },
        { "nan", "Expected double, but found 'nan'.", 20 },
        { "0", "read", 0 },
        { "12.5", "read", 0 },
        { "1000", "read", 0 },
    };
    for (const auto& c : cases) {
        const auto [message, line] = readError(withThickness(c.thickness));
        EXPECT_EQ(message, c.message) << c.thickness;
        EXPECT_EQ(line, c.line) << c.thickness;
    }
    EXPECT_EQ(read(withThickness("12.5"))->getHeader().getThickness(), 12.5);
}

// The writer holds to the reader's rule: a thickness the reader refuses is not
// written, to a stream or a file, with the reader's message; every thickness
// it writes reads back.
TEST(GeoFile, AThicknessTheReaderRefusesIsNotWritten)
{
    const auto base = read(fixtureText());
    // Each call changes a copy of the file and of its header, so base stays as it was read and no
    // case sees the thickness of another.
    const auto withThickness = [&](double thickness) {
        TcGeoFile file = *base;
        TcHeader header = dynamic_cast<const TcHeader&>(base->getHeader());
        header.setThickness(thickness);
        file.setHeader(header);
        return file;
    };
    struct Case {
        double thickness;
        const char* found;
    };
    // A setter can put NaN and infinities into a model, although the reader refuses them as text.
    // NaN needs its own case because every ordered comparison with it is false, so a check for
    // "below 0 or above 1000" would let it pass.
    const Case refused[] = { { std::numeric_limits<double>::quiet_NaN(), "nan" },
        { std::numeric_limits<double>::infinity(), "inf" }, { -std::numeric_limits<double>::infinity(), "-inf" },
        { 1000.5, "1000.5" }, { 1e308, "1e+308" }, { -2, "-2" } };
    // Named after the process: the builds' test programs may run side by side.
    const std::string path = ::testing::TempDir() + "geofile_thickness_" + std::to_string(::getpid()) + ".geo";
    for (const Case& c : refused) {
        SCOPED_TRACE(c.found);
        const TcGeoFile file = withThickness(c.thickness);
        const std::string message
            = std::string("Expected sheet thickness from 0 to 1000, but found '") + c.found + "'.";
        std::ostringstream out;
        try {
            writeGeoFile(file, out, false);
            ADD_FAILURE() << "written";
        } catch (const TcWriteException& e) {
            // For a write error what() is the bare message; TcReadException puts the line number
            // in front of its own.
            EXPECT_EQ(e.what(), message);
        }
        // The thickness must be checked before the first byte goes out, so a refused file leaves
        // the stream empty.
        EXPECT_EQ(out.str(), "");
        // A file left by an earlier run would make the existence check below fail, so it is
        // removed first.
        std::remove(path.c_str());
        EXPECT_THROW(writeGeoFile(file, path, false), TcWriteException);
        EXPECT_FALSE(std::ifstream(path).good()) << "a file was created";
    }
    std::remove(path.c_str());
    // These values are exact in nine decimals, so the round trip can be compared for equality. 0
    // and 1000 are the limits themselves.
    for (const double thickness : { 0.0, 0.5, 12.5, 1000.0 }) {
        SCOPED_TRACE(thickness);
        EXPECT_EQ(read(write(withThickness(thickness)))->getHeader().getThickness(), thickness);
    }
}

TEST(GeoFile, ListsAreBounded)
{
    const std::string header = headerSection;
    // The count and the entries agree at 16385, so the length alone is at fault. The reader stops
    // taking entries before the list ends, and the next 1 stands where the element end is
    // expected.
    std::string attributes = "#~32\nPKT\n0 0\n1\n16385\n";
    for (int i = 0; i < 16385; ++i) {
        attributes += "1\n";
    }
    attributes += "|~\n##~~\n#~END\n#~EOF\n";
    const auto [message, line] = readError(header + partHead + attributes);
    EXPECT_EQ(message, "Expected element end '|~', but found '1'.");
}

// Outside input: damage may make a file unreadable, never crash or hang the reader.
TEST(GeoFile, DamagedFilesFailCleanly)
{
    const std::string base = withCrLf(fixtureText());
    // The fixed seed gives the same random sequence on every run, so a failing round can be
    // repeated.
    std::mt19937 random(40);
    std::size_t readable = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string text = base;
        std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
        // The 1500 rounds are shared evenly, 375 each: cut off, flip bits, overwrite with
        // characters that matter to the format, or replace the whole text.
        switch (round % 4) {
        case 0:
            // The new length is at most size - 1, so at least one byte is lost. Losing just the
            // final line end still leaves a readable file.
            text.resize(at(random));
            break;
        case 1:
            for (int i = 0; i < 4; ++i) {
                // Flips one bit of one byte. The four positions are drawn independently and may
                // coincide.
                text[at(random)] ^= static_cast<char>(1 << (random() % 8));
            }
            break;
        case 2:
            for (int i = 0; i < 4; ++i) {
                // The literal has 13 characters, and index 13 is its terminating NUL, so a zero
                // byte is among the replacements too.
                text[at(random)] = "0123#~|\r\n -.P"[random() % 14];
            }
            break;
        default:
            // Lengths run from 0 to 1999, so empty input can occur.
            text.assign(random() % 2000, '\0');
            for (auto& c : text) {
                // About a third of the bytes are section and element marks or line ends, which
                // takes the noise further into the parser than plain random bytes would go.
                c = static_cast<char>(random() % 3 == 0 ? "#~\n|"[random() % 4] : random());
            }
            break;
        }
        // Only these two exception types count as a clean failure. Another type, such as
        // TcWriteException for a model the reader let through, fails the test.
        try {
            const auto file = read(text);
            // Counted before the write, so a text that reads but cannot be written back still
            // counts as readable.
            ++readable;
            write(*file);
        } catch (const TcReadException&) {
        } catch (const std::out_of_range&) {
            // A damaged point reference is found when the file is written back.
        }
    }
    // Guards against an empty success: if every round failed to read, the write path would never
    // have run.
    EXPECT_GT(readable, 0u);
}

} // namespace

namespace {

// Builds a default object over memory filled with other bytes, so that a
// field the constructor leaves alone shows.
template <class T, class Check> void checkDefaultOverDirtyMemory(Check check)
{
    // Raw bytes with the size and alignment of T; no T exists here until the placement new.
    alignas(T) unsigned char storage[sizeof(T)];
    std::memset(storage, 0xa5, sizeof storage);
    // T without parentheses matters: T() may zero the memory first when the constructor is
    // implicit, which would hide a field left unset.
    T* object = ::new (static_cast<void*>(storage)) T;
    check(*object);
    // Placement new has no matching delete, so the destructor is called by hand to release what
    // the members own.
    object->~T();
}

} // namespace

TEST(GeoFile, DefaultObjectsHoldZerosAndAllZeroMatrices)
{
    // The default matrix is all zeros, not the identity, so a part or copy built in code has no
    // usable placement until its matrix is set.
    const TcMatrix zero {};
    checkDefaultOverDirtyMemory<TcPart>([&](const TcPart& part) {
        EXPECT_EQ(part.getMatrix(), zero);
        EXPECT_EQ(part.getNormal().z, 0.0);
        EXPECT_EQ(part.getArea(), 0.0);
        EXPECT_EQ(part.getInteger5(), 0);
    });
    checkDefaultOverDirtyMemory<TcPartCopy>([&](const TcPartCopy& copy) {
        EXPECT_EQ(copy.getMatrix(), zero);
        EXPECT_EQ(copy.getInteger1(), 0);
    });
    checkDefaultOverDirtyMemory<TcHeader>([](const TcHeader& header) {
        EXPECT_EQ(header.getVersion(), 0.0);
        EXPECT_EQ(header.getThickness(), 0.0);
        EXPECT_EQ(header.getInteger13(), 0);
    });
}
