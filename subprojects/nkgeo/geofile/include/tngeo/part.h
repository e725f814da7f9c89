/*
 * Gathers what belongs to one part: scalar values, a table of points, and the elements, contours,
 * bendings, copies and subparts. Elements hold point numbers rather than coordinates, so they have
 * to be read together with the point table; a subpart brings a table of its own. A TcPart is
 * filled field by field through its setters and then shared as a const TiPart in the list of a
 * TiGeoFile. No setter looks at another field, so keeping counts, boxes and tables in agreement is
 * left to the caller.
 */
#pragma once
// One flat part of a GEO file.

#include <tngeo/attribute.h>
#include <tngeo/bending.h>
#include <tngeo/contour.h>
#include <tngeo/elements.h>
#include <tngeo/partcopy.h>
#include <tngeo/subpart.h>
#include <tngeo/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TnGeo {

// Read side of a part. Lists, tables, texts and the matrix are returned by reference, which avoids
// copying large tables but ties the result to the life of the part and to its next setter call.
class TiPart {
public:
    virtual ~TiPart();
    virtual const std::string& getText1() const = 0;
    virtual const std::string& getTechnology() const = 0;
    virtual const std::string& getText3() const = 0;
    virtual TcPoint getNormal() const = 0;
    // Sixteen values, row by row: row r and column c, counted from 0, stand at index 4 * r + c, so
    // row 2, column 3 is index 11.
    virtual const TcMatrix& getMatrix() const = 0;
    virtual TcPoint getMinPoint() const = 0;
    virtual TcPoint getMaxPoint() const = 0;
    virtual TcPoint getCentroid() const = 0;
    virtual double getArea() const = 0;
    // Separate from getContours().size(): setContours does not touch this number, and
    // setContourCount does not touch the list.
    virtual std::int32_t getContourCount() const = 0;
    virtual std::int32_t getInteger2() const = 0;
    virtual std::int32_t getInteger3() const = 0;
    // Decides, together with compactPartHeaders, whether integers 4 and 5 are written. With
    // integer 4 at 0 and integer 5 at 7, a compact file carries neither, and the 7 does not reach
    // the file.
    virtual std::int32_t getInteger4() const = 0;
    virtual std::int32_t getInteger5() const = 0;
    virtual const PointTable& getPoints() const = 0;
    virtual const ElementList& getElements() const = 0;
    virtual const std::vector<std::shared_ptr<const TiContour>>& getContours() const = 0;
    virtual const std::vector<std::shared_ptr<const TiPartCopy>>& getPartCopies() const = 0;
    virtual const std::vector<std::shared_ptr<const TiBending>>& getBendings() const = 0;
    virtual const std::vector<std::shared_ptr<const TiSubpart>>& getSubparts() const = 0;
    // One value per key, iterated in key order; the order in which entries were added is not kept.
    virtual const std::map<std::string, std::string>& getTechnologyInfo() const = 0;
    virtual const AttributeTable& getAttributes() const = 0;
    // A second table with numbers of its own, so number 1 may stand in both tables for different
    // attributes.
    virtual const AttributeTable& getBendAttributes() const = 0;
};

// Copying a TcPart copies the scalars, texts, points and lists, but the listed objects are shared
// between the copies through their pointers.
class TcPart : public TiPart {
public:
    const std::string& getText1() const override { return m_text1; }
    const std::string& getTechnology() const override { return m_technology; }
    const std::string& getText3() const override { return m_text3; }
    TcPoint getNormal() const override { return m_normal; }
    const TcMatrix& getMatrix() const override { return m_matrix; }
    TcPoint getMinPoint() const override { return m_minPoint; }
    TcPoint getMaxPoint() const override { return m_maxPoint; }
    TcPoint getCentroid() const override { return m_centroid; }
    double getArea() const override { return m_area; }
    std::int32_t getContourCount() const override { return m_contourCount; }
    std::int32_t getInteger2() const override { return m_integer2; }
    std::int32_t getInteger3() const override { return m_integer3; }
    std::int32_t getInteger4() const override { return m_integer4; }
    std::int32_t getInteger5() const override { return m_integer5; }
    const PointTable& getPoints() const override { return m_points; }
    const ElementList& getElements() const override { return m_elements; }
    const std::vector<std::shared_ptr<const TiContour>>& getContours() const override { return m_contours; }
    const std::vector<std::shared_ptr<const TiPartCopy>>& getPartCopies() const override { return m_partCopies; }
    const std::vector<std::shared_ptr<const TiBending>>& getBendings() const override { return m_bendings; }
    const std::vector<std::shared_ptr<const TiSubpart>>& getSubparts() const override { return m_subparts; }
    const std::map<std::string, std::string>& getTechnologyInfo() const override { return m_technologyInfo; }
    const AttributeTable& getAttributes() const override { return m_attributes; }
    const AttributeTable& getBendAttributes() const override { return m_bendAttributes; }

    void setText1(std::string value) { m_text1 = std::move(value); }
    void setTechnology(std::string value) { m_technology = std::move(value); }
    void setText3(std::string value) { m_text3 = std::move(value); }
    void setNormal(TcPoint value) { m_normal = value; }
    void setMatrix(TcMatrix value) { m_matrix = std::move(value); }
    void setMinPoint(TcPoint value) { m_minPoint = value; }
    void setMaxPoint(TcPoint value) { m_maxPoint = value; }
    void setCentroid(TcPoint value) { m_centroid = value; }
    void setArea(double value) { m_area = value; }
    void setContourCount(std::int32_t value) { m_contourCount = value; }
    void setInteger2(std::int32_t value) { m_integer2 = value; }
    void setInteger3(std::int32_t value) { m_integer3 = value; }
    void setInteger4(std::int32_t value) { m_integer4 = value; }
    void setInteger5(std::int32_t value) { m_integer5 = value; }
    void setPoints(PointTable value) { m_points = std::move(value); }
    void setElements(ElementList value) { m_elements = std::move(value); }
    void setContours(std::vector<std::shared_ptr<const TiContour>> value) { m_contours = std::move(value); }
    void setPartCopies(std::vector<std::shared_ptr<const TiPartCopy>> value) { m_partCopies = std::move(value); }
    void setBendings(std::vector<std::shared_ptr<const TiBending>> value) { m_bendings = std::move(value); }
    void setSubparts(std::vector<std::shared_ptr<const TiSubpart>> value) { m_subparts = std::move(value); }
    void setTechnologyInfo(std::map<std::string, std::string> value) { m_technologyInfo = std::move(value); }
    void setAttributes(AttributeTable value) { m_attributes = std::move(value); }
    void setBendAttributes(AttributeTable value) { m_bendAttributes = std::move(value); }

private:
    std::string m_text1;
    std::string m_technology;
    std::string m_text3;
    TcPoint m_normal;
    // The braces set the sixteen values to 0, where a bare std::array<double, 16> would be
    // indeterminate. A fresh part thus has a matrix of zeros and not the identity.
    TcMatrix m_matrix {};
    TcPoint m_minPoint;
    TcPoint m_maxPoint;
    TcPoint m_centroid;
    double m_area = 0.0;
    std::int32_t m_contourCount = 0;
    std::int32_t m_integer2 = 0;
    std::int32_t m_integer3 = 0;
    std::int32_t m_integer4 = 0;
    std::int32_t m_integer5 = 0;
    PointTable m_points;
    ElementList m_elements;
    // The pointers are to const, so a contour cannot be changed through the part, though code that
    // kept a non-const pointer to it still can.
    std::vector<std::shared_ptr<const TiContour>> m_contours;
    std::vector<std::shared_ptr<const TiPartCopy>> m_partCopies;
    std::vector<std::shared_ptr<const TiBending>> m_bendings;
    std::vector<std::shared_ptr<const TiSubpart>> m_subparts;
    std::map<std::string, std::string> m_technologyInfo;
    AttributeTable m_attributes;
    AttributeTable m_bendAttributes;
};

} // namespace TnGeo
