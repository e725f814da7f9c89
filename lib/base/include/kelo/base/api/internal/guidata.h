#pragma once
// Data for a graphical front end: a kind and its content.

#include <kelo/base/api/internal/graphrepresentation.h>
#include <kelo/base/api/internal/guidatatype.h>

#include <variant>

namespace kelo::api::internal {

template <GuiDataType T> struct GuiDataContent;

template <> struct GuiDataContent<GuiDataType::graphRep> : PrivateGuiDataGraphRep {
};

using GuiDataVariant = std::variant<GuiDataContent<GuiDataType::graphRep>>;

// A class of its own so that it can be declared ahead of its definition; the
// alternative index is the data type.
class GuiData : public GuiDataVariant {
public:
    using GuiDataVariant::GuiDataVariant;
    GuiData() = default;
};

} // namespace kelo::api::internal
