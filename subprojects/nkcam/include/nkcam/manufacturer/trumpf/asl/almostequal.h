#pragma once
// Comparisons of action lists within a tolerance. A plain double is equal only
// strictly within the tolerance, a movement value also at the tolerance;
// different alternatives are never equal (the int 1 is not the double 1.0).

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

namespace nkcam::manufacturer::trumpf::asl {

bool isAlmostEqual(const MovementValue& a, const MovementValue& b, double tolerance);
bool isAlmostEqual(const ListElement& a, const ListElement& b, double tolerance);
bool isAlmostEqual(const ArgumentList& a, const ArgumentList& b, double tolerance);
bool isAlmostEqual(const Argument& a, const Argument& b, double tolerance);
bool isAlmostEqual(const Instruction& a, const Instruction& b, double tolerance);
bool isAlmostEqual(const Action& a, const Action& b, double tolerance);
bool isAlmostEqual(const ActionList& a, const ActionList& b, double tolerance);

} // namespace nkcam::manufacturer::trumpf::asl
