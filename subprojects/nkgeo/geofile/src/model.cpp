// The out-of-line parts of the GEO model: destructors of the interfaces and the visitor hooks.
#include <tngeo/attribute.h>
#include <tngeo/bending.h>
#include <tngeo/contour.h>
#include <tngeo/elements.h>
#include <tngeo/geofile.h>
#include <tngeo/header.h>
#include <tngeo/part.h>
#include <tngeo/partcopy.h>
#include <tngeo/subpart.h>

namespace TnGeo {

// These destructors are declared in the headers and defined once here; without its definition,
// code that destroys such an object would not link.
TiElementVisitor::~TiElementVisitor() = default;
TiElement::~TiElement() = default;
TiAttribute::~TiAttribute() = default;
TiContour::~TiContour() = default;
TiBending::~TiBending() = default;
TiPartCopy::~TiPartCopy() = default;
TiSubpart::~TiSubpart() = default;
TiPart::~TiPart() = default;
TiHeader::~TiHeader() = default;
TiGeoFile::~TiGeoFile() = default;

TiArcSegment::~TiArcSegment() = default;
// The call to accept selects the element class, and *this, typed as that class, then selects the
// visit overload. Although the accept bodies look alike, a single one in a common base would pass
// the base type and lose that choice.
void TcArcSegment::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}
TiArrowElement::~TiArrowElement() = default;
void TcArrowElement::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}
TiCircleElement::~TiCircleElement() = default;
// accept is const, so the visitor is handed a const element.
void TcCircleElement::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}
TiConstructionCircleElement::~TiConstructionCircleElement() = default;
void TcConstructionCircleElement::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}
TiConstructionLineElement::~TiConstructionLineElement() = default;
void TcConstructionLineElement::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}
TiLineSegment::~TiLineSegment() = default;
void TcLineSegment::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}
TiPointElement::~TiPointElement() = default;
void TcPointElement::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}
TiQuadElement::~TiQuadElement() = default;
void TcQuadElement::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}
TiTextElement::~TiTextElement() = default;
// A further element class needs its own accept in this form, and a visit overload that takes it.
void TcTextElement::accept(TiElementVisitor& visitor) const
{
    visitor.visit(*this);
}

} // namespace TnGeo
