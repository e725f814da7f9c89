/*
 * Pairs one header with a list of shared read-only parts; code that takes a TiGeoFile can read
 * both, while building one goes through the setters of TcGeoFile.
 */
#pragma once
// A GEO file: one header and the parts in file order.

#include <tngeo/header.h>
#include <tngeo/part.h>

#include <memory>
#include <utility>
#include <vector>

namespace TnGeo {

class TiGeoFile {
public:
    virtual ~TiGeoFile();
    virtual const TiHeader& getHeader() const = 0;
    virtual const std::vector<std::shared_ptr<const TiPart>>& getParts() const = 0;
};

class TcGeoFile : public TiGeoFile {
public:
    const TiHeader& getHeader() const override { return m_header; }
    const std::vector<std::shared_ptr<const TiPart>>& getParts() const override { return m_parts; }

    void setHeader(TcHeader header) { m_header = std::move(header); }
    // Replaces the whole list and leaves the header's part count as it was.
    void setParts(std::vector<std::shared_ptr<const TiPart>> parts) { m_parts = std::move(parts); }

private:
    TcHeader m_header;
    std::vector<std::shared_ptr<const TiPart>> m_parts;
};

} // namespace TnGeo
