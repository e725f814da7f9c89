#pragma once
// Bezier pieces fitted to a smooth function over one span: the values and
// derivatives at the span's ends are kept exactly, the samples in between are
// met by least squares. Private to the facade.

#include <gp_XYZ.hxx>

namespace nkgeo::kit::detail {

// A span is sampled at the Chebyshev-Lobatto points x_j of [0, 1], j = 0 ..
// spanSampleIntervals; both ends are samples. Dense enough that the largest
// deviation at the samples of a fit up to maxFitDegree bounds the deviation
// between them closely.
inline constexpr int spanSampleIntervals = 16;
inline constexpr int maxFitDegree = 9;
// The highest derivative order an end can fix.
inline constexpr int maxEndOrder = 2;

double spanSample(int j);

// The value and the derivatives (by the span's own parameter x in [0, 1]) at
// one end of a span, of which the fit keeps the first `order`.
struct SpanEnd {
    gp_XYZ d[maxEndOrder + 1];
    int order = 0;
};

// The poles (degree + 1 of them) of the piece of `degree` through the ends'
// values and derivatives nearest to the inner samples (spanSampleIntervals - 1
// values, at x_1 .. x_{n-1}) in least squares; returns the largest distance
// from a sample. The degree must exceed left.order + right.order and not
// exceed maxFitDegree.
double fitBezier(int degree, const SpanEnd& left, const SpanEnd& right, const gp_XYZ* innerSamples, gp_XYZ* poles);

// The poles of the same piece one degree higher (degree + 2 of them).
void elevateBezier(int degree, const gp_XYZ* poles, gp_XYZ* elevated);

} // namespace nkgeo::kit::detail
