/*
 * Keeps a number, a type code and a list of texts, readable through an abstract interface and
 * writable through the class that implements it.
 */
#pragma once
// An attribute record of a part, referred to by number from elements and bendings.

#include <tngeo/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TnGeo {

class TiAttribute {
public:
    // Virtual, so that a record deleted through this interface is destroyed whole.
    virtual ~TiAttribute();
    virtual std::int32_t getNumber() const = 0;
    virtual std::int32_t getType() const = 0;
    virtual const std::vector<std::string>& getValues() const = 0;
};

class TcAttribute : public TiAttribute {
public:
    std::int32_t getNumber() const override { return m_number; }
    std::int32_t getType() const override { return m_type; }
    // Refers to the record's own list, so the reference must not outlive the record.
    const std::vector<std::string>& getValues() const override { return m_values; }

    void setNumber(std::int32_t value) { m_number = value; }
    void setType(std::int32_t value) { m_type = value; }
    void setValues(std::vector<std::string> value) { m_values = std::move(value); }

private:
    std::int32_t m_number = 0;
    std::int32_t m_type = 0;
    std::vector<std::string> m_values;
};

} // namespace TnGeo
