/*
 * Holds the data of one bend line as plain values together with the elements that belong to it.
 * Readers work against TiBending, which offers const getters only; whoever builds a bending fills
 * a TcBending through its setters and can then pass it on as the interface. A setter stores its
 * value unchecked and touches no other field, so the calls may come in any order and agreement
 * between the fields is up to the caller.
 */
#pragma once
// A bend line of a GEO part with its bend data.

#include <tngeo/elements.h>
#include <tngeo/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TnGeo {

class TiBending {
public:
    virtual ~TiBending();
    virtual std::int32_t getInteger1() const = 0;
    virtual std::int32_t getInteger2() const = 0;
    virtual std::int32_t getInteger3() const = 0;
    // Nothing here fixes the unit; the value comes back as it was set.
    virtual double getAngle() const = 0;
    virtual double getReal2() const = 0;
    virtual double getReal3() const = 0;
    virtual double getReal4() const = 0;
    virtual double getReal5() const = 0;
    virtual const std::string& getText1() const = 0;
    virtual const std::string& getText2() const = 0;
    // Numbers, not pointers: the attribute itself has to be looked up by number.
    virtual const std::vector<std::int32_t>& getAttributeNumbers() const = 0;
    virtual const ElementList& getElements() const = 0;
};

class TcBending : public TiBending {
public:
    std::int32_t getInteger1() const override { return m_integer1; }
    std::int32_t getInteger2() const override { return m_integer2; }
    std::int32_t getInteger3() const override { return m_integer3; }
    double getAngle() const override { return m_angle; }
    double getReal2() const override { return m_real2; }
    double getReal3() const override { return m_real3; }
    double getReal4() const override { return m_real4; }
    double getReal5() const override { return m_real5; }
    const std::string& getText1() const override { return m_text1; }
    const std::string& getText2() const override { return m_text2; }
    const std::vector<std::int32_t>& getAttributeNumbers() const override { return m_attributeNumbers; }
    const ElementList& getElements() const override { return m_elements; }

    void setInteger1(std::int32_t value) { m_integer1 = value; }
    void setInteger2(std::int32_t value) { m_integer2 = value; }
    void setInteger3(std::int32_t value) { m_integer3 = value; }
    void setAngle(double value) { m_angle = value; }
    void setReal2(double value) { m_real2 = value; }
    void setReal3(double value) { m_real3 = value; }
    void setReal4(double value) { m_real4 = value; }
    void setReal5(double value) { m_real5 = value; }
    void setText1(std::string value) { m_text1 = std::move(value); }
    void setText2(std::string value) { m_text2 = std::move(value); }
    // Replaces the whole list; to add one number, copy the list, extend it and set it again.
    void setAttributeNumbers(std::vector<std::int32_t> value) { m_attributeNumbers = std::move(value); }
    void setElements(ElementList value) { m_elements = std::move(value); }

private:
    // The zeros are what the getters return before the first set, so an unset value cannot be told
    // from a set zero.
    std::int32_t m_integer1 = 0;
    std::int32_t m_integer2 = 0;
    std::int32_t m_integer3 = 0;
    double m_angle = 0.0;
    double m_real2 = 0.0;
    double m_real3 = 0.0;
    double m_real4 = 0.0;
    double m_real5 = 0.0;
    std::string m_text1;
    std::string m_text2;
    std::vector<std::int32_t> m_attributeNumbers;
    ElementList m_elements;
};

} // namespace TnGeo
