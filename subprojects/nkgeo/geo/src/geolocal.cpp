/*
 * Gives access to a few header values of a GEO file and compares two files by content. isEqual
 * compares the headers and then goes down through parts, contours, bendings and subparts, with one
 * helper for each type. Real numbers and points match within a tolerance, while integers, texts
 * and attribute numbers must match exactly. Lists are compared position by position, so the same
 * contours in another order make the files unequal.
 */
#include <nkgeo/d2/geo/geolocal.h>

#include <tngeo/attribute.h>
#include <tngeo/bending.h>
#include <tngeo/contour.h>
#include <tngeo/elements.h>
#include <tngeo/partcopy.h>
#include <tngeo/subpart.h>

#include <cmath>

namespace nkgeo::d2 {

// This and the three getters below follow the handle and its file without a test, so both must be
// set.
std::string getIdentifier(const std::shared_ptr<GeoLocal>& geo)
{
    return geo->geoFile->getHeader().getIdentifier();
}
std::string getMaterial(const std::shared_ptr<GeoLocal>& geo)
{
    return geo->geoFile->getHeader().getMaterial();
}
double getThickness(const std::shared_ptr<GeoLocal>& geo)
{
    return geo->geoFile->getHeader().getThickness();
}
std::string getText10(const std::shared_ptr<GeoLocal>& geo)
{
    return geo->geoFile->getHeader().getText10();
}

namespace {

// Written as "below": a not-a-number differs even from itself.
bool realEq(double a, double b)
{
    // A difference of exactly 1e-4 or more is unequal. Two equal infinities are unequal too,
    // because their difference is not a number.
    return std::abs(a - b) < 1e-4;
}

// Compares the squared distance, which avoids a square root: 1e-8 is the square of the 1e-4 used
// in realEq. Offsets of 0.00008 in both x and y sum to 1.28e-8 and are unequal, although each
// alone would pass realEq.
bool pointEq(const TnGeo::TcPoint& a, const TnGeo::TcPoint& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < 1e-8;
}

bool matrixEq(const TnGeo::TcMatrix& a, const TnGeo::TcMatrix& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!realEq(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// Points are matched by number, not by position in space: the same coordinates under other numbers
// make the tables unequal.
bool pointsEq(const TnGeo::PointTable& a, const TnGeo::PointTable& b)
{
    // With equal sizes and unique keys it is enough to look up each entry of `a` in `b`; nothing
    // extra can then be left in `b`.
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& [number, point] : a) {
        const auto found = b.find(number);
        if (found == b.end() || !pointEq(point, found->second)) {
            return false;
        }
    }
    return true;
}

// Both unset is equal, one unset is unequal, two set ones go to `eq`.
template <class T, class Eq>
bool listEq(const std::vector<std::shared_ptr<const T>>& a, const std::vector<std::shared_ptr<const T>>& b, Eq eq)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i] || !b[i]) {
            // At least one of the two is unset at this point, so if either is set they differ.
            // This must come before the call below, which dereferences both.
            if (a[i] || b[i]) {
                return false;
            }
            continue;
        }
        if (!eq(*a[i], *b[i])) {
            return false;
        }
    }
    return true;
}

// Elements match on colour, line type and attribute numbers. Positions are compared through the
// point tables in partEq and subpartEq.
bool elementsEq(const TnGeo::ElementList& a, const TnGeo::ElementList& b)
{
    return listEq(a, b, [](const TnGeo::TiElement& x, const TnGeo::TiElement& y) {
        return x.getColor() == y.getColor() && x.getLineType() == y.getLineType()
            && x.getAttributeNumbers() == y.getAttributeNumbers();
    });
}

// Keys and values must agree exactly, including upper and lower case.
bool textTableEq(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& [key, value] : a) {
        const auto found = b.find(key);
        if (found == b.end() || found->second != value) {
            return false;
        }
    }
    return true;
}

// Pairs attributes by their key in the table and treats unset ones as listEq does. The number
// stored inside the attribute is compared as well, since it is held separately from the key.
bool attributesEq(const TnGeo::AttributeTable& a, const TnGeo::AttributeTable& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& [number, attribute] : a) {
        const auto found = b.find(number);
        if (found == b.end()) {
            return false;
        }
        const auto& other = found->second;
        if (!attribute || !other) {
            if (attribute || other) {
                return false;
            }
            continue;
        }
        if (attribute->getNumber() != other->getNumber() || attribute->getType() != other->getType()
            || attribute->getValues() != other->getValues()) {
            return false;
        }
    }
    return true;
}

// The contour's own number takes part, so contours of the same shape that were numbered
// differently are unequal. The two element lists are compared last, after the single fields.
bool contourEq(const TnGeo::TiContour& a, const TnGeo::TiContour& b)
{
    return a.getText() == b.getText() && a.getNumber() == b.getNumber() && a.getType() == b.getType()
        && a.getInteger3() == b.getInteger3() && a.getInteger4() == b.getInteger4()
        && pointEq(a.getNormal(), b.getNormal()) && pointEq(a.getMinPoint(), b.getMinPoint())
        && pointEq(a.getMaxPoint(), b.getMaxPoint()) && pointEq(a.getCentroid(), b.getCentroid())
        && realEq(a.getArea(), b.getArea()) && a.getInteger5() == b.getInteger5()
        && elementsEq(a.getElements(), b.getElements()) && elementsEq(a.getSecondElements(), b.getSecondElements());
}

bool contoursEq(const std::vector<std::shared_ptr<const TnGeo::TiContour>>& a,
    const std::vector<std::shared_ptr<const TnGeo::TiContour>>& b)
{
    return listEq(a, b, contourEq);
}

// The matrix is compared with the tolerance of realEq for each entry, in contrast to the exact
// test in isIdentity of the import.
bool partCopyEq(const TnGeo::TiPartCopy& a, const TnGeo::TiPartCopy& b)
{
    return a.getText1() == b.getText1() && a.getInteger1() == b.getInteger1() && matrixEq(a.getMatrix(), b.getMatrix())
        && textTableEq(a.getInformation(), b.getInformation());
}

// Angles of 0.0 and -0.0 count as equal here. For folds written by createBendings the direction
// still shows in real 2, which is 30 or -30.
bool bendingEq(const TnGeo::TiBending& a, const TnGeo::TiBending& b)
{
    return a.getInteger1() == b.getInteger1() && a.getInteger2() == b.getInteger2()
        && a.getInteger3() == b.getInteger3() && realEq(a.getAngle(), b.getAngle())
        && realEq(a.getReal2(), b.getReal2()) && realEq(a.getReal3(), b.getReal3())
        && realEq(a.getReal4(), b.getReal4()) && realEq(a.getReal5(), b.getReal5()) && a.getText1() == b.getText1()
        && a.getText2() == b.getText2() && a.getAttributeNumbers() == b.getAttributeNumbers()
        && elementsEq(a.getElements(), b.getElements());
}

// A subpart has its own point table, so its points are compared here and not with those of the
// part around it.
bool subpartEq(const TnGeo::TiSubpart& a, const TnGeo::TiSubpart& b)
{
    return a.getText1() == b.getText1() && a.getText2() == b.getText2() && a.getText3() == b.getText3()
        && pointEq(a.getPoint1(), b.getPoint1()) && pointEq(a.getPoint2(), b.getPoint2())
        && pointEq(a.getPoint3(), b.getPoint3()) && realEq(a.getReal1(), b.getReal1())
        && a.getInteger1() == b.getInteger1() && pointsEq(a.getPoints(), b.getPoints())
        && elementsEq(a.getElements(), b.getElements()) && elementsEq(a.getSecondElements(), b.getSecondElements())
        && contoursEq(a.getContours(), b.getContours());
}

// Covers the whole content of a part. && stops at the first difference, so the single fields come
// before the tables and nested lists, which take longer to walk.
bool partEq(const TnGeo::TiPart& a, const TnGeo::TiPart& b)
{
    return a.getText1() == b.getText1() && a.getTechnology() == b.getTechnology() && a.getText3() == b.getText3()
        && pointEq(a.getNormal(), b.getNormal()) && pointEq(a.getMinPoint(), b.getMinPoint())
        && pointEq(a.getMaxPoint(), b.getMaxPoint()) && pointEq(a.getCentroid(), b.getCentroid())
        && realEq(a.getArea(), b.getArea()) && a.getContourCount() == b.getContourCount()
        && a.getInteger2() == b.getInteger2() && a.getInteger3() == b.getInteger3()
        && a.getInteger4() == b.getInteger4() && a.getInteger5() == b.getInteger5()
        && matrixEq(a.getMatrix(), b.getMatrix()) && pointsEq(a.getPoints(), b.getPoints())
        && elementsEq(a.getElements(), b.getElements()) && contoursEq(a.getContours(), b.getContours())
        && listEq(a.getPartCopies(), b.getPartCopies(), partCopyEq)
        && listEq(a.getBendings(), b.getBendings(), bendingEq) && listEq(a.getSubparts(), b.getSubparts(), subpartEq)
        && textTableEq(a.getTechnologyInfo(), b.getTechnologyInfo())
        && attributesEq(a.getAttributes(), b.getAttributes())
        && attributesEq(a.getBendAttributes(), b.getBendAttributes());
}

// The date and the identifier do not take part. Two files made from the same scene on different
// days can therefore be equal, although createGeoHeader writes the current date.
bool headerEq(const TnGeo::TiHeader& a, const TnGeo::TiHeader& b)
{
    return realEq(a.getVersion(), b.getVersion()) && a.getInteger1() == b.getInteger1()
        && pointEq(a.getMinPoint(), b.getMinPoint()) && pointEq(a.getMaxPoint(), b.getMaxPoint())
        && realEq(a.getArea(), b.getArea()) && a.getInteger2() == b.getInteger2() && realEq(a.getReal3(), b.getReal3())
        && a.getInteger3() == b.getInteger3() && a.getPartCount() == b.getPartCount()
        && a.getComment() == b.getComment() && a.getText4() == b.getText4() && a.getText5() == b.getText5()
        && a.getText6() == b.getText6() && a.getMaterial() == b.getMaterial()
        && realEq(a.getThickness(), b.getThickness()) && a.getText8() == b.getText8() && a.getText9() == b.getText9()
        && a.getText10() == b.getText10() && a.getInteger5() == b.getInteger5() && a.getInteger6() == b.getInteger6()
        && a.getInteger7() == b.getInteger7() && a.getInteger8() == b.getInteger8()
        && a.getInteger9() == b.getInteger9() && a.getInteger10() == b.getInteger10()
        && a.getInteger11() == b.getInteger11() && a.getInteger12() == b.getInteger12()
        && a.getInteger13() == b.getInteger13() && a.getText11() == b.getText11();
}

} // namespace

// Both handles must be set, but the files inside them may be missing. A real value that is not a
// number makes the result false even when a file is compared with itself.
bool isEqual(const std::shared_ptr<GeoLocal>& a, const std::shared_ptr<GeoLocal>& b)
{
    const auto& fa = a->geoFile;
    const auto& fb = b->geoFile;
    if (!fa || !fb) {
        // Two missing files are equal; a missing one never equals a present one.
        return !fa && !fb;
    }
    return headerEq(fa->getHeader(), fb->getHeader()) && listEq(fa->getParts(), fb->getParts(), partEq);
}

} // namespace nkgeo::d2
