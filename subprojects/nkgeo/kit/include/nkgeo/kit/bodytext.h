#pragma once
// The stored text form of a body: a format tag line, a tolerance line, an
// optional line of face colours, then the kit's own text without triangles.

#include <nkgeo/kit/body.h>
#include <nkgeo/vector.h>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace nkgeo::kit {

using Color = Vector<double, 3>;

// Throws nothing but the stream's own failures; false when the kit could not write.
bool writeBodyText(std::ostream& os, const Body& body, const std::vector<Color>& faceColors = {});

struct BodyText {
    Body body;
    std::vector<Color> faceColors;
    // Text after the first body that is not white space.
    bool trailingText = false;
};

// The longest token that a body text may hold; longer ones are rejected unread.
inline constexpr std::size_t maxBodyTextToken = 200;

// nullopt for text that is not a complete, valid body of an accepted kind (solid,
// compound solid, shell, face, or a compound holding none of edges, wires or
// vertices on their own). Never writes to standard output.
std::optional<BodyText> readBodyText(const std::string& text);

} // namespace nkgeo::kit
