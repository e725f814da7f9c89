#pragma once
// The sheet thicknesses a part may be given (mm), wherever it gets one: a
// drawing added to the graph, a node's thickness changed, the shop's uploads
// and changes (which read them through graphManipulator.sheetThicknessRange).
// Below the thinnest sheet (a thickness in metres, say) and above the thickest
// plate (one in micrometres) a part would be priced and cut as if its user had
// meant it.

namespace kelo::backend {

inline constexpr double minimalSheetThickness = 0.01;
inline constexpr double maximalSheetThickness = 1000;

} // namespace kelo::backend
