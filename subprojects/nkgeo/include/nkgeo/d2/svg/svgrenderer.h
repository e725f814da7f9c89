#pragma once
// A plane scene as the text of an SVG document: one element per object (per
// member of a group), presentation attributes only, y mirrored inside the canvas.

#include <nkgeo/box.h>
#include <nkgeo/d2/scene.h>

#include <string>
#include <utility>

namespace nkgeo::d2::svg {

struct SvgRenderer {
    Scene scene;
    std::string text;
    // The drawing area in document units; the empty box stands for the drawing's bounds.
    Box2d canvas;
    // Move the centre of the bounds onto the centre of the canvas.
    bool centre = false;
    // Scale the bounds into the canvas less a margin of the widest stroke.
    bool fitToCanvas = false;
    // The region of the scene to show; the empty box stands for the scene's bounding box.
    Box2d viewPort;

    explicit SvgRenderer(Scene s)
        : scene(std::move(s))
    {
    }
};

// Fills renderer.text. False for a scene without objects (the text is an empty
// drawing) and when the margin does not fit into the canvas (the text is empty).
bool createSvg(SvgRenderer& renderer);

// The colour name an SVG attribute gets for a scene colour; empty for a value outside the enumeration.
std::string colorName(scene::Color color);

// Fixed point with two decimals, "-0.00" for a negative value that rounds to zero.
std::string number(double value);

} // namespace nkgeo::d2::svg
