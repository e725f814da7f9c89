/*
 * Writes a shape as text in two passes. The kit's shape set first writes everything, with the
 * precision of the geometry overridden on the way; then the placement table is cut out of that
 * text and written again from the same set. The second pass relies on the locations that Add
 * gathered and on the table lying between the two headings searched for.
 */
#include "shapetext.h"

#include <BRepTools_ShapeSet.hxx>
#include <TopLoc_Datum3D.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_LocationSet.hxx>
#include <gp_Trsf.hxx>

#include <charconv>
#include <iomanip>
#include <locale>
#include <sstream>

namespace nkgeo::kit::detail {
namespace {

// The kit sets 15 digits before it writes a shape's own values: give them the
// digits asked for instead.
class DigitsShapeSet : public BRepTools_ShapeSet {
public:
    explicit DigitsShapeSet(int digits)
        : BRepTools_ShapeSet(/*withTriangles*/ false, /*withNormals*/ false)
        , m_digits(digits)
    {
    }

    using BRepTools_ShapeSet::WriteGeometry;
    void WriteGeometry(const TopoDS_Shape& shape, Standard_OStream& os) const override
    {
        // Set here, after the kit has set its own precision and just before the values go out; the
        // old one is put back for whatever is written next.
        const auto before = os.precision(m_digits);
        BRepTools_ShapeSet::WriteGeometry(shape, os);
        os.precision(before);
    }

private:
    int m_digits;
};

void writeTransformation(std::ostream& os, const gp_Trsf& t)
{
    const gp_XYZ v = t.TranslationPart();
    const gp_Mat m = t.VectorialPart();
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 3; ++column) {
            os << std::setw(15) << m(row, column) << ' ';
        }
        os << std::setw(15) << v.Coord(row) << " \n";
    }
}

// The placement table as the kit writes it, with the stream's digits.
void writeLocations(std::ostream& os, const TopTools_LocationSet& set, int count)
{
    os << "Locations " << count << '\n';
    for (int i = 1; i <= count; ++i) {
        const TopLoc_Location& location = set.Location(i);
        TopLoc_Location next = location.NextLocation();
        const int power = location.FirstPower();
        // A single datum at power 1 carries its matrix; a chain refers to such entries by their
        // index in the table.
        if (next.IsIdentity() && power == 1) {
            os << "1\n";
            writeTransformation(os, location.Transformation());
            continue;
        }
        // A compound placement is a chain of index and power pairs closed by 0: datum 3 to the
        // power 1, then datum 5 to the power -1, gives "2  3 1 5 -1 0".
        os << "2  " << set.Index(TopLoc_Location(location.FirstDatum())) << ' ' << power;
        while (!next.IsIdentity()) {
            const TopLoc_Location datum(next.FirstDatum());
            const int p = next.FirstPower();
            next = next.NextLocation();
            os << ' ' << set.Index(datum) << ' ' << p;
        }
        os << " 0\n";
    }
}

} // namespace

std::string shapeText(const TopoDS_Shape& shape, int digits)
{
    DigitsShapeSet set(digits);
    set.SetFormatNb(TopTools_FormatVersion_VERSION_2);
    set.Add(shape);
    std::ostringstream os;
    // The classic locale keeps a decimal point and no digit grouping, whatever the global locale
    // is.
    os.imbue(std::locale::classic());
    set.Write(os);
    set.Write(shape, os);
    std::string text = os.str();

    // The placement table comes first, before the 2D curves: write it again with the digits asked for.
    constexpr std::string_view head = "\nLocations ", next = "\nCurve2ds ";
    const std::size_t begin = text.find(head);
    const std::size_t end = begin == std::string::npos ? begin : text.find(next, begin);
    if (end == std::string::npos) {
        return {};
    }
    const std::size_t countAt = begin + head.size();
    int count = 0;
    const auto [countEnd, ec] = std::from_chars(text.data() + countAt, text.data() + end, count);
    if (ec != std::errc {} || count < 0) {
        return {};
    }
    std::ostringstream locations;
    locations.imbue(std::locale::classic());
    locations.precision(digits);
    writeLocations(locations, set.Locations(), count);
    // The range runs from the L of the heading through the newline before Curve2ds, because the
    // new table ends in a newline of its own.
    text.replace(begin + 1, end - begin, locations.str());
    return text;
}

} // namespace nkgeo::kit::detail
