/*
 * Models what can be drawn in a part as nine kinds of element, each split into a read-only
 * interface and a class that stores the values. Positions are mostly not held in the elements:
 * they name points by number, and the coordinates come from a point table kept elsewhere. Code
 * that must treat the kinds differently implements TiElementVisitor and hands it to accept, which
 * spares it a chain of casts; code that needs just colour, line type or attributes can stay with
 * TiElement. An element is filled through the setters of its concrete class and then read through
 * the interfaces.
 */
#pragma once
// The drawing elements of a GEO part and their visitor.

#include <tngeo/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TnGeo {

// Declared ahead because the two sides need each other: the visitor names the element kinds, and
// the elements name the visitor in accept. References to incomplete types are enough for that.
class TiArcSegment;
class TiArrowElement;
class TiCircleElement;
class TiConstructionCircleElement;
class TiConstructionLineElement;
class TiLineSegment;
class TiPointElement;
class TiQuadElement;
class TiTextElement;

// One overload per element kind, without a common fallback. A concrete visitor has to implement
// all nine, even where it does nothing for a kind, or it stays abstract and cannot be created.
class TiElementVisitor {
public:
    virtual ~TiElementVisitor();
    // The overloads differ by parameter type alone, so the static type of the argument picks one.
    // A new kind needs its own overload here, and the compiler then points out the visitors that
    // do not yet handle it.
    virtual void visit(const TiArcSegment& element) = 0;
    virtual void visit(const TiArrowElement& element) = 0;
    virtual void visit(const TiCircleElement& element) = 0;
    virtual void visit(const TiConstructionCircleElement& element) = 0;
    virtual void visit(const TiConstructionLineElement& element) = 0;
    virtual void visit(const TiLineSegment& element) = 0;
    virtual void visit(const TiPointElement& element) = 0;
    virtual void visit(const TiQuadElement& element) = 0;
    virtual void visit(const TiTextElement& element) = 0;
};

// Colour, line type and attribute numbers are common to every element; points are referred to by number.
class TiElement {
public:
    // Virtual, because elements of mixed kinds are handled through this base and must be destroyed
    // as what they really are.
    virtual ~TiElement();
    // These three getters are all that can be read without knowing the kind. The drawing
    // comparison in the tests is expected to look at nothing else of an element, so a line turned
    // into an arc of equal colour, line type and attributes still counts as equal.
    virtual std::int32_t getColor() const = 0;
    virtual std::int32_t getLineType() const = 0;
    // Holds the numbers of attribute records; the records themselves are not reachable from the
    // element.
    virtual const std::vector<std::int32_t>& getAttributeNumbers() const = 0;
    // Const, and the visitor receives const references, so a visit can read an element but not
    // change it.
    virtual void accept(TiElementVisitor& visitor) const = 0;
};

// Has no radius of its own: it follows from the distance between the centre and an end. Centre (0,
// 0), start (5, 0) and end (0, 5) give radius 5 but fit both a quarter and a three-quarter arc, so
// the direction is needed to tell them apart.
class TiArcSegment : public TiElement {
public:
    // With override the compiler rejects this line should the base destructor stop being virtual.
    ~TiArcSegment() override;
    virtual std::int32_t getCenterPoint() const = 0;
    virtual std::int32_t getStartPoint() const = 0;
    virtual std::int32_t getEndPoint() const = 0;
    virtual std::int32_t getDirection() const = 0;
    // A property of the arc, not a kind of element: a visitor gets fillets and other arcs through
    // the same overload and has to ask here to tell them apart.
    virtual bool isFillet() const = 0;
};

// Repeats the fields for colour, line type and attribute numbers, as the other concrete classes
// do, because TiElement holds no data. A further common property means a new pure virtual getter
// there and a field, getter and setter in each of these classes.
class TcArcSegment : public TiArcSegment {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    // Overridden in each concrete class and not once in a base, since only there is the kind known
    // by which the visitor's overload is chosen.
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getCenterPoint() const override { return m_centerPoint; }
    std::int32_t getStartPoint() const override { return m_startPoint; }
    std::int32_t getEndPoint() const override { return m_endPoint; }
    std::int32_t getDirection() const override { return m_direction; }
    bool isFillet() const override { return m_fillet; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    // Taken by value and moved in, so a caller that gives up its own list with std::move avoids a
    // copy.
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    // The number is not checked against a point table; one that names no point goes unnoticed
    // until it is looked up.
    void setCenterPoint(std::int32_t value) { m_centerPoint = value; }
    void setStartPoint(std::int32_t value) { m_startPoint = value; }
    void setEndPoint(std::int32_t value) { m_endPoint = value; }
    // Accepts any integer; which value stands for which turning sense is not settled in this
    // class.
    void setDirection(std::int32_t value) { m_direction = value; }
    void setFillet(bool value) { m_fillet = value; }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    std::int32_t m_centerPoint = 0;
    std::int32_t m_startPoint = 0;
    std::int32_t m_endPoint = 0;
    std::int32_t m_direction = 0;
    bool m_fillet = false;
};

// Runs from one numbered point to another and adds two reals that are carried along without an
// interpretation here.
class TiArrowElement : public TiElement {
public:
    ~TiArrowElement() override;
    virtual std::int32_t getStartPoint() const = 0;
    virtual std::int32_t getEndPoint() const = 0;
    virtual double getReal1() const = 0;
    virtual double getReal2() const = 0;
};

class TcArrowElement : public TiArrowElement {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getStartPoint() const override { return m_startPoint; }
    std::int32_t getEndPoint() const override { return m_endPoint; }
    double getReal1() const override { return m_real1; }
    double getReal2() const override { return m_real2; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    // Start and end are set one by one, so between the two calls the arrow joins a new point with
    // an old one.
    void setStartPoint(std::int32_t value) { m_startPoint = value; }
    void setEndPoint(std::int32_t value) { m_endPoint = value; }
    void setReal1(double value) { m_real1 = value; }
    void setReal2(double value) { m_real2 = value; }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    std::int32_t m_startPoint = 0;
    std::int32_t m_endPoint = 0;
    double m_real1 = 0.0;
    double m_real2 = 0.0;
};

// Unlike an arc it stores the radius as a number. If the centre point moves from (0, 0) to (1, 0),
// the circle keeps its size, while an arc starting at (5, 0) would go from radius 5 to 4.
class TiCircleElement : public TiElement {
public:
    ~TiCircleElement() override;
    virtual std::int32_t getCenterPoint() const = 0;
    virtual double getRadius() const = 0;
};

class TcCircleElement : public TiCircleElement {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getCenterPoint() const override { return m_centerPoint; }
    double getRadius() const override { return m_radius; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    void setCenterPoint(std::int32_t value) { m_centerPoint = value; }
    // No range check: zero and negative values are stored as given.
    void setRadius(double value) { m_radius = value; }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    std::int32_t m_centerPoint = 0;
    double m_radius = 0.0;
};

// Offers the same getters as TiCircleElement but does not derive from it. A visitor meets it in an
// overload of its own, and a cast to TiCircleElement fails, so code meant for both has to name
// both.
class TiConstructionCircleElement : public TiElement {
public:
    ~TiConstructionCircleElement() override;
    virtual std::int32_t getCenterPoint() const = 0;
    virtual double getRadius() const = 0;
};

class TcConstructionCircleElement : public TiConstructionCircleElement {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getCenterPoint() const override { return m_centerPoint; }
    double getRadius() const override { return m_radius; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    void setCenterPoint(std::int32_t value) { m_centerPoint = value; }
    void setRadius(double value) { m_radius = value; }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    std::int32_t m_centerPoint = 0;
    double m_radius = 0.0;
};

// Given by one numbered point and a vector instead of two points, so it has a position and a
// direction but no ends. The vector is held as coordinates and does not change when the point
// table does.
class TiConstructionLineElement : public TiElement {
public:
    ~TiConstructionLineElement() override;
    virtual std::int32_t getPoint() const = 0;
    virtual double getVectorX() const = 0;
    virtual double getVectorY() const = 0;
    virtual double getVectorZ() const = 0;
};

class TcConstructionLineElement : public TiConstructionLineElement {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getPoint() const override { return m_point; }
    double getVectorX() const override { return m_vectorX; }
    double getVectorY() const override { return m_vectorY; }
    double getVectorZ() const override { return m_vectorZ; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    void setPoint(std::int32_t value) { m_point = value; }
    // The length is neither checked nor normalised: (1, 0, 0) and (2, 0, 0) point the same way but
    // are kept as different values.
    void setVectorX(double value) { m_vectorX = value; }
    void setVectorY(double value) { m_vectorY = value; }
    void setVectorZ(double value) { m_vectorZ = value; }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    std::int32_t m_point = 0;
    // Until set, the vector is (0, 0, 0), which has no direction.
    double m_vectorX = 0.0;
    double m_vectorY = 0.0;
    double m_vectorZ = 0.0;
};

// Neighbouring lines can name the same point: one from 1 to 2 and one from 2 to 3 meet exactly at
// point 2, and moving that point in the table moves both.
class TiLineSegment : public TiElement {
public:
    ~TiLineSegment() override;
    virtual std::int32_t getStartPoint() const = 0;
    virtual std::int32_t getEndPoint() const = 0;
    // As with a fillet, the mark sits on an ordinary line, and a visitor gets it through the
    // overload for lines.
    virtual bool isChamfer() const = 0;
};

class TcLineSegment : public TiLineSegment {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getStartPoint() const override { return m_startPoint; }
    std::int32_t getEndPoint() const override { return m_endPoint; }
    bool isChamfer() const override { return m_chamfer; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    // Does not compare the two ends, so a line may start and end at the same number.
    void setStartPoint(std::int32_t value) { m_startPoint = value; }
    void setEndPoint(std::int32_t value) { m_endPoint = value; }
    void setChamfer(bool value) { m_chamfer = value; }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    std::int32_t m_startPoint = 0;
    std::int32_t m_endPoint = 0;
    bool m_chamfer = false;
};

// Makes a numbered point something that is drawn, with colour, line type and attributes. An entry
// in the point table has none of these by itself.
class TiPointElement : public TiElement {
public:
    ~TiPointElement() override;
    virtual std::int32_t getPoint() const = 0;
};

class TcPointElement : public TiPointElement {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getPoint() const override { return m_point; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    void setPoint(std::int32_t value) { m_point = value; }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    std::int32_t m_point = 0;
};

// Four separate point numbers and not a list, so the count is fixed and a caller reads each by
// name.
class TiQuadElement : public TiElement {
public:
    ~TiQuadElement() override;
    virtual std::int32_t getPoint1() const = 0;
    virtual std::int32_t getPoint2() const = 0;
    virtual std::int32_t getPoint3() const = 0;
    virtual std::int32_t getPoint4() const = 0;
    virtual std::int32_t getInteger5() const = 0;
    virtual std::int32_t getInteger6() const = 0;
};

class TcQuadElement : public TiQuadElement {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getPoint1() const override { return m_point1; }
    std::int32_t getPoint2() const override { return m_point2; }
    std::int32_t getPoint3() const override { return m_point3; }
    std::int32_t getPoint4() const override { return m_point4; }
    std::int32_t getInteger5() const override { return m_integer5; }
    std::int32_t getInteger6() const override { return m_integer6; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    // Neither the order of the four points nor a repeated number is checked.
    void setPoint1(std::int32_t value) { m_point1 = value; }
    void setPoint2(std::int32_t value) { m_point2 = value; }
    void setPoint3(std::int32_t value) { m_point3 = value; }
    void setPoint4(std::int32_t value) { m_point4 = value; }
    void setInteger5(std::int32_t value) { m_integer5 = value; }
    void setInteger6(std::int32_t value) { m_integer6 = value; }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    std::int32_t m_point1 = 0;
    std::int32_t m_point2 = 0;
    std::int32_t m_point3 = 0;
    std::int32_t m_point4 = 0;
    // Stored and returned unchanged, without a meaning given to them here.
    std::int32_t m_integer5 = 0;
    std::int32_t m_integer6 = 0;
};

// Placed at one numbered point, with its sizes held as reals, so moving the point shifts the text
// without scaling it. Several lines share one element and one line spacing.
class TiTextElement : public TiElement {
public:
    ~TiTextElement() override;
    virtual std::int32_t getPoint() const = 0;
    virtual double getHeight() const = 0;
    virtual double getReal2() const = 0;
    virtual double getReal3() const = 0;
    virtual double getLineSpacing() const = 0;
    // No unit is fixed at this place; writer and reader of the value have to agree on it.
    virtual double getAngle() const = 0;
    virtual std::int32_t getInteger2() const = 0;
    virtual std::int32_t getInteger3() const = 0;
    virtual const std::vector<std::string>& getLines() const = 0;
};

class TcTextElement : public TiTextElement {
public:
    std::int32_t getColor() const override { return m_color; }
    std::int32_t getLineType() const override { return m_lineType; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    void accept(TiElementVisitor& visitor) const override;
    std::int32_t getPoint() const override { return m_point; }
    double getHeight() const override { return m_height; }
    double getReal2() const override { return m_real2; }
    double getReal3() const override { return m_real3; }
    double getLineSpacing() const override { return m_lineSpacing; }
    double getAngle() const override { return m_angle; }
    std::int32_t getInteger2() const override { return m_integer2; }
    std::int32_t getInteger3() const override { return m_integer3; }
    const std::vector<std::string>& getLines() const override { return m_lines; }

    void setColor(std::int32_t value) { m_color = value; }
    void setLineType(std::int32_t value) { m_lineType = value; }
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    void setPoint(std::int32_t value) { m_point = value; }
    void setHeight(double value) { m_height = value; }
    void setReal2(double value) { m_real2 = value; }
    void setReal3(double value) { m_real3 = value; }
    void setLineSpacing(double value) { m_lineSpacing = value; }
    void setAngle(double value) { m_angle = value; }
    void setInteger2(std::int32_t value) { m_integer2 = value; }
    void setInteger3(std::int32_t value) { m_integer3 = value; }
    // Replaces the lines as a whole. Entries are not split or joined, so a line break inside one
    // of them would stay inside it.
    void setLines(std::vector<std::string> value) { m_lines = std::move(value); }

private:
    std::int32_t m_color = 0;
    std::int32_t m_lineType = 0;
    std::vector<std::int32_t> m_attributeNumbers;
    // Starts at 0 like the point numbers of the other kinds, so a forgotten setPoint leaves a
    // reference to number 0.
    std::int32_t m_point = 0;
    double m_height = 0.0;
    double m_real2 = 0.0;
    double m_real3 = 0.0;
    double m_lineSpacing = 0.0;
    double m_angle = 0.0;
    std::int32_t m_integer2 = 0;
    std::int32_t m_integer3 = 0;
    // Empty until set, so a reader has to cope with a text that has no lines.
    std::vector<std::string> m_lines;
};

} // namespace TnGeo
