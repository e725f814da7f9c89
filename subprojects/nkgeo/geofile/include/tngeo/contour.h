/*
 * Stores the description of one boundary next to the elements that draw it, and hands it out
 * through a read-only interface. Box, centroid and area are plain fields beside the element lists:
 * nothing is calculated here. Whoever fills a TcContour therefore works these figures out first
 * and sets them along with the elements.
 */
#pragma once
// A contour of a GEO part: one boundary chain with its box, centroid and area.

#include <tngeo/elements.h>
#include <tngeo/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TnGeo {

class TiContour {
public:
    virtual ~TiContour();
    virtual const std::string& getText() const = 0;
    virtual std::int32_t getNumber() const = 0;
    virtual std::int32_t getType() const = 0;
    virtual std::int32_t getInteger3() const = 0;
    virtual std::int32_t getInteger4() const = 0;
    virtual TcPoint getNormal() const = 0;
    // Points come back by value, so changing the result leaves the contour as it was.
    virtual TcPoint getMinPoint() const = 0;
    virtual TcPoint getMaxPoint() const = 0;
    virtual TcPoint getCentroid() const = 0;
    virtual double getArea() const = 0;
    virtual std::int32_t getInteger5() const = 0;
    virtual const ElementList& getElements() const = 0;
    // A list apart from getElements; an element put into one does not show up in the other.
    virtual const ElementList& getSecondElements() const = 0;
};

class TcContour : public TiContour {
public:
    const std::string& getText() const override { return m_text; }
    std::int32_t getNumber() const override { return m_number; }
    std::int32_t getType() const override { return m_type; }
    std::int32_t getInteger3() const override { return m_integer3; }
    std::int32_t getInteger4() const override { return m_integer4; }
    TcPoint getNormal() const override { return m_normal; }
    TcPoint getMinPoint() const override { return m_minPoint; }
    TcPoint getMaxPoint() const override { return m_maxPoint; }
    TcPoint getCentroid() const override { return m_centroid; }
    double getArea() const override { return m_area; }
    std::int32_t getInteger5() const override { return m_integer5; }
    const ElementList& getElements() const override { return m_elements; }
    const ElementList& getSecondElements() const override { return m_secondElements; }

    void setText(std::string value) { m_text = std::move(value); }
    void setNumber(std::int32_t value) { m_number = value; }
    void setType(std::int32_t value) { m_type = value; }
    void setInteger3(std::int32_t value) { m_integer3 = value; }
    void setInteger4(std::int32_t value) { m_integer4 = value; }
    void setNormal(TcPoint value) { m_normal = value; }
    void setMinPoint(TcPoint value) { m_minPoint = value; }
    void setMaxPoint(TcPoint value) { m_maxPoint = value; }
    void setCentroid(TcPoint value) { m_centroid = value; }
    void setArea(double value) { m_area = value; }
    void setInteger5(std::int32_t value) { m_integer5 = value; }
    // Leaves box, centroid and area alone: after a 10 by 5 rectangle (area 50) is replaced with
    // one of 20 by 5, getArea still returns 50 until setArea(100) is called.
    void setElements(ElementList value) { m_elements = std::move(value); }
    void setSecondElements(ElementList value) { m_secondElements = std::move(value); }

private:
    std::string m_text;
    std::int32_t m_number = 0;
    std::int32_t m_type = 0;
    std::int32_t m_integer3 = 0;
    std::int32_t m_integer4 = 0;
    // No starting value is written for the points, so a new contour has whatever TcPoint itself
    // starts with.
    TcPoint m_normal;
    TcPoint m_minPoint;
    TcPoint m_maxPoint;
    TcPoint m_centroid;
    double m_area = 0.0;
    std::int32_t m_integer5 = 0;
    ElementList m_elements;
    ElementList m_secondElements;
};

} // namespace TnGeo
