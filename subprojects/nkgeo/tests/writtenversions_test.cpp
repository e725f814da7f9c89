#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/stored/polygon.h>
#include <nkgeo/stored/values.h>
#include <nkgeo/stored/writtenversions.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using nkgeo::stored::saveRecord;
using nkgeo::stored::saveSharedRecord;
using nkgeo::stored::WrittenVersions;
using Archive = cereal::PortableBinaryOutputArchive;

std::string written(const std::function<void(Archive&)>& write)
{
    std::ostringstream out;
    {
        Archive archive(out);
        write(archive);
    }
    return out.str();
}

InnerOuterPolygon square(double size)
{
    InnerOuterPolygon region;
    region.outerPolygon
        = Polygon(Path { Segment(Point2d(0, 0), Point2d(size, 0)), Segment(Point2d(size, 0), Point2d(size, size)),
            Segment(Point2d(size, size), Point2d(0, size)), Segment(Point2d(0, size), Point2d(0, 0)) });
    return region;
}

// The records after a type's first are written without the archive's version
// lookup: the bytes must be the archive's own, whatever came before the book
// and whatever is nested.
TEST(WrittenVersions, BytesAreTheArchivesOwn)
{
    auto holed = square(10);
    holed.innerPolygons = { square(2).outerPolygon, square(3).outerPolygon };
    const auto shared = std::make_shared<const InnerOuterPolygon>(square(4));
    nkgeo::CoordinateSystem2d system;
    system.origin = Point2d(1, 2).toVector();

    // The same records, with every write a saveRecord inside a book (or
    // before it), and with the archive's own calls.
    const auto records = [&](Archive& archive, bool book) {
        const auto each = [&](const auto& record) {
            if (book) {
                saveRecord(archive, record);
            } else {
                archive(record);
            }
        };
        const auto sharedRecord = [&](const auto& pointer) {
            if (book) {
                saveSharedRecord(archive, pointer);
            } else {
                archive(pointer);
            }
        };
        // A type met before the book is opened.
        each(square(1).outerPolygon);
        std::unique_ptr<WrittenVersions> versions;
        if (book) {
            versions = std::make_unique<WrittenVersions>(archive);
        }
        for (int i = 0; i < 3; ++i) {
            each(square(1 + i).outerPolygon);
            each(holed);
            each(system);
            sharedRecord(shared);
            sharedRecord(std::shared_ptr<const InnerOuterPolygon>());
        }
    };
    const auto plain = written([&](Archive& archive) { records(archive, false); });
    EXPECT_EQ(written([&](Archive& archive) { records(archive, true); }), plain);

    // A second archive while a book of the first is open, on the same thread
    // and on another one, gets its versions as usual.
    written([&](Archive& first) {
        const WrittenVersions versions(first);
        saveRecord(first, holed);
        EXPECT_EQ(written([&](Archive& second) { records(second, false); }), plain);
        std::string other;
        std::thread([&] { other = written([&](Archive& second) { records(second, true); }); }).join();
        EXPECT_EQ(other, plain);
    });
}

} // namespace
