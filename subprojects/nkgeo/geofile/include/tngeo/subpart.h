/*
 * Holds a subpart as a set of its own: texts, three points, two numbers, a point table, two
 * element lists and contours. Point numbers are unique within one part or subpart and not across
 * them, so number 1 here and number 1 in the part can be different points. A TcSubpart is filled
 * through its setters and then goes as a const TiSubpart into TcPart::setSubparts.
 */
#pragma once
// A subpart of a GEO part, with its own points, elements and contours.

#include <tngeo/contour.h>
#include <tngeo/elements.h>
#include <tngeo/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TnGeo {

// References returned for texts, tables and lists end with the subpart, and what they show changes
// with the next matching setter call.
class TiSubpart {
public:
    virtual ~TiSubpart();
    virtual const std::string& getText1() const = 0;
    virtual const std::string& getText2() const = 0;
    virtual const std::string& getText3() const = 0;
    virtual TcPoint getPoint1() const = 0;
    virtual TcPoint getPoint2() const = 0;
    virtual TcPoint getPoint3() const = 0;
    virtual double getReal1() const = 0;
    virtual std::int32_t getInteger1() const = 0;
    virtual const PointTable& getPoints() const = 0;
    virtual const ElementList& getElements() const = 0;
    // Kept apart from getElements, so code that walks the elements of a subpart has to visit both
    // lists.
    virtual const ElementList& getSecondElements() const = 0;
    virtual const std::vector<std::shared_ptr<const TiContour>>& getContours() const = 0;
};

// A copy shares its elements and contours with the original but has its own point table, so a new
// table in one leaves the other as it was.
class TcSubpart : public TiSubpart {
public:
    const std::string& getText1() const override { return m_text1; }
    const std::string& getText2() const override { return m_text2; }
    const std::string& getText3() const override { return m_text3; }
    TcPoint getPoint1() const override { return m_point1; }
    TcPoint getPoint2() const override { return m_point2; }
    TcPoint getPoint3() const override { return m_point3; }
    double getReal1() const override { return m_real1; }
    std::int32_t getInteger1() const override { return m_integer1; }
    const PointTable& getPoints() const override { return m_points; }
    const ElementList& getElements() const override { return m_elements; }
    const ElementList& getSecondElements() const override { return m_secondElements; }
    const std::vector<std::shared_ptr<const TiContour>>& getContours() const override { return m_contours; }

    void setText1(std::string value) { m_text1 = std::move(value); }
    void setText2(std::string value) { m_text2 = std::move(value); }
    void setText3(std::string value) { m_text3 = std::move(value); }
    void setPoint1(TcPoint value) { m_point1 = value; }
    void setPoint2(TcPoint value) { m_point2 = value; }
    void setPoint3(TcPoint value) { m_point3 = value; }
    void setReal1(double value) { m_real1 = value; }
    void setInteger1(std::int32_t value) { m_integer1 = value; }
    void setPoints(PointTable value) { m_points = std::move(value); }
    void setElements(ElementList value) { m_elements = std::move(value); }
    void setSecondElements(ElementList value) { m_secondElements = std::move(value); }
    void setContours(std::vector<std::shared_ptr<const TiContour>> value) { m_contours = std::move(value); }

private:
    std::string m_text1;
    std::string m_text2;
    std::string m_text3;
    // The three points start at (0, 0, 0), so an unset point cannot be told from one set to the
    // origin.
    TcPoint m_point1;
    TcPoint m_point2;
    TcPoint m_point3;
    double m_real1 = 0.0;
    std::int32_t m_integer1 = 0;
    PointTable m_points;
    ElementList m_elements;
    ElementList m_secondElements;
    std::vector<std::shared_ptr<const TiContour>> m_contours;
};

} // namespace TnGeo
