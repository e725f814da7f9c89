/*
 * Holds the values that stand once per GEO file, as a read interface and a value class behind it.
 * A TcHeader starts with zeros and empty strings, is filled through its setters and is then handed
 * by value to TcGeoFile::setHeader, after which readers see it as a TiHeader. The setters store
 * what they get without a check, so rules that limit a value or tie two of them together have to
 * be kept by the calling code.
 */
#pragma once
// The file-wide values of a GEO file.

#include <tngeo/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TnGeo {

// Read side of the header. Numbers and points come back by value, texts as references into the
// object, so a text that must outlive the header or a later change of it has to be copied.
class TiHeader {
public:
    // The declared destructor takes the implicit move operations from this class, but TcHeader
    // declares none and keeps its own, so the std::move in TcGeoFile::setHeader still moves the
    // texts.
    virtual ~TiHeader();
    virtual double getVersion() const = 0;
    virtual std::int32_t getInteger1() const = 0;
    virtual const std::string& getDate() const = 0;
    virtual TcPoint getMinPoint() const = 0;
    virtual TcPoint getMaxPoint() const = 0;
    virtual double getArea() const = 0;
    virtual std::int32_t getInteger2() const = 0;
    // The numbered names have gaps: there is a real 3 without a real 1 or 2, no integer 4 and no
    // text 7.
    virtual double getReal3() const = 0;
    virtual std::int32_t getInteger3() const = 0;
    // A stored number of its own, not the size of the list in TiGeoFile::getParts. With a count of
    // 3 set and two parts in the list, this still returns 3.
    virtual std::int32_t getPartCount() const = 0;
    virtual const std::string& getIdentifier() const = 0;
    virtual const std::string& getComment() const = 0;
    virtual const std::string& getText4() const = 0;
    virtual const std::string& getText5() const = 0;
    virtual const std::string& getText6() const = 0;
    virtual const std::string& getMaterial() const = 0;
    // Stored without a check, but writeGeoFile throws when sheetThicknessError gives a message for
    // it, so a bad value shows up at the write and not at the setter.
    virtual double getThickness() const = 0;
    virtual const std::string& getText8() const = 0;
    virtual const std::string& getText9() const = 0;
    virtual const std::string& getText10() const = 0;
    virtual std::int32_t getInteger5() const = 0;
    virtual std::int32_t getInteger6() const = 0;
    virtual std::int32_t getInteger7() const = 0;
    virtual std::int32_t getInteger8() const = 0;
    virtual std::int32_t getInteger9() const = 0;
    virtual std::int32_t getInteger10() const = 0;
    virtual std::int32_t getInteger11() const = 0;
    virtual std::int32_t getInteger12() const = 0;
    virtual std::int32_t getInteger13() const = 0;
    virtual const std::string& getText11() const = 0;
};

class TcHeader : public TiHeader {
public:
    double getVersion() const override { return m_version; }
    std::int32_t getInteger1() const override { return m_integer1; }
    const std::string& getDate() const override { return m_date; }
    TcPoint getMinPoint() const override { return m_minPoint; }
    TcPoint getMaxPoint() const override { return m_maxPoint; }
    double getArea() const override { return m_area; }
    std::int32_t getInteger2() const override { return m_integer2; }
    double getReal3() const override { return m_real3; }
    std::int32_t getInteger3() const override { return m_integer3; }
    std::int32_t getPartCount() const override { return m_partCount; }
    const std::string& getIdentifier() const override { return m_identifier; }
    const std::string& getComment() const override { return m_comment; }
    const std::string& getText4() const override { return m_text4; }
    const std::string& getText5() const override { return m_text5; }
    const std::string& getText6() const override { return m_text6; }
    const std::string& getMaterial() const override { return m_material; }
    double getThickness() const override { return m_thickness; }
    const std::string& getText8() const override { return m_text8; }
    const std::string& getText9() const override { return m_text9; }
    const std::string& getText10() const override { return m_text10; }
    std::int32_t getInteger5() const override { return m_integer5; }
    std::int32_t getInteger6() const override { return m_integer6; }
    std::int32_t getInteger7() const override { return m_integer7; }
    std::int32_t getInteger8() const override { return m_integer8; }
    std::int32_t getInteger9() const override { return m_integer9; }
    std::int32_t getInteger10() const override { return m_integer10; }
    std::int32_t getInteger11() const override { return m_integer11; }
    std::int32_t getInteger12() const override { return m_integer12; }
    std::int32_t getInteger13() const override { return m_integer13; }
    const std::string& getText11() const override { return m_text11; }

    void setVersion(double value) { m_version = value; }
    void setInteger1(std::int32_t value) { m_integer1 = value; }
    // The text setters take their argument by value and move it in: a caller's named string is
    // copied once, a temporary is moved.
    void setDate(std::string value) { m_date = std::move(value); }
    // Minimum and maximum are stored separately and are not compared or swapped; a minimum with x
    // 10 and a maximum with x 5 stay as given.
    void setMinPoint(TcPoint value) { m_minPoint = value; }
    void setMaxPoint(TcPoint value) { m_maxPoint = value; }
    void setArea(double value) { m_area = value; }
    void setInteger2(std::int32_t value) { m_integer2 = value; }
    void setReal3(double value) { m_real3 = value; }
    void setInteger3(std::int32_t value) { m_integer3 = value; }
    void setPartCount(std::int32_t value) { m_partCount = value; }
    void setIdentifier(std::string value) { m_identifier = std::move(value); }
    void setComment(std::string value) { m_comment = std::move(value); }
    void setText4(std::string value) { m_text4 = std::move(value); }
    void setText5(std::string value) { m_text5 = std::move(value); }
    void setText6(std::string value) { m_text6 = std::move(value); }
    void setMaterial(std::string value) { m_material = std::move(value); }
    void setThickness(double value) { m_thickness = value; }
    void setText8(std::string value) { m_text8 = std::move(value); }
    void setText9(std::string value) { m_text9 = std::move(value); }
    void setText10(std::string value) { m_text10 = std::move(value); }
    void setInteger5(std::int32_t value) { m_integer5 = value; }
    void setInteger6(std::int32_t value) { m_integer6 = value; }
    void setInteger7(std::int32_t value) { m_integer7 = value; }
    void setInteger8(std::int32_t value) { m_integer8 = value; }
    void setInteger9(std::int32_t value) { m_integer9 = value; }
    void setInteger10(std::int32_t value) { m_integer10 = value; }
    void setInteger11(std::int32_t value) { m_integer11 = value; }
    void setInteger12(std::int32_t value) { m_integer12 = value; }
    void setInteger13(std::int32_t value) { m_integer13 = value; }
    void setText11(std::string value) { m_text11 = std::move(value); }

private:
    // The numeric members need their initialisers: without them a fresh header would hold
    // indeterminate values that a getter could hand out.
    double m_version = 0.0;
    std::int32_t m_integer1 = 0;
    std::string m_date;
    // Both corners start at (0, 0, 0) through the initialisers of TcPoint, which looks the same as
    // a set box of no size at the origin.
    TcPoint m_minPoint;
    TcPoint m_maxPoint;
    double m_area = 0.0;
    std::int32_t m_integer2 = 0;
    double m_real3 = 0.0;
    std::int32_t m_integer3 = 0;
    std::int32_t m_partCount = 0;
    std::string m_identifier;
    std::string m_comment;
    std::string m_text4;
    std::string m_text5;
    std::string m_text6;
    std::string m_material;
    double m_thickness = 0.0;
    std::string m_text8;
    std::string m_text9;
    std::string m_text10;
    std::int32_t m_integer5 = 0;
    std::int32_t m_integer6 = 0;
    std::int32_t m_integer7 = 0;
    std::int32_t m_integer8 = 0;
    std::int32_t m_integer9 = 0;
    std::int32_t m_integer10 = 0;
    std::int32_t m_integer11 = 0;
    std::int32_t m_integer12 = 0;
    std::int32_t m_integer13 = 0;
    std::string m_text11;
};

} // namespace TnGeo
