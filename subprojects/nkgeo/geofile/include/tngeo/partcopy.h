/*
 * Describes a copy by a text, an integer, a matrix and key-value information; it holds no pointer
 * to a part object, so matching it to its part is up to the code that uses it.
 */
#pragma once
// A placed copy of a GEO part.

#include <tngeo/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TnGeo {

class TiPartCopy {
public:
    virtual ~TiPartCopy();
    virtual const std::string& getText1() const = 0;
    virtual std::int32_t getInteger1() const = 0;
    virtual const TcMatrix& getMatrix() const = 0;
    virtual const std::map<std::string, std::string>& getInformation() const = 0;
};

class TcPartCopy : public TiPartCopy {
public:
    const std::string& getText1() const override { return m_text1; }
    std::int32_t getInteger1() const override { return m_integer1; }
    const TcMatrix& getMatrix() const override { return m_matrix; }
    const std::map<std::string, std::string>& getInformation() const override { return m_information; }

    void setText1(std::string value) { m_text1 = std::move(value); }
    void setInteger1(std::int32_t value) { m_integer1 = value; }
    void setMatrix(TcMatrix value) { m_matrix = std::move(value); }
    void setInformation(std::map<std::string, std::string> value) { m_information = std::move(value); }

private:
    std::string m_text1;
    std::int32_t m_integer1 = 0;
    // Starts as sixteen zeros, not as the identity, so a copy meant to stay unmoved needs its
    // matrix set as well.
    TcMatrix m_matrix {};
    std::map<std::string, std::string> m_information;
};

} // namespace TnGeo
