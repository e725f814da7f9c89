#pragma once
// Everything a value archive needs to write a dialog result to a script: the
// die choices, geometry entities and camera orientations of the editors'
// answers, and the complete flat part type, whose pointer cereal's
// polymorphic writer (which the die choice forms bring in) inspects.

#include "benddiechoiceforms.h"
#include "geometryentityform.h"

#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/stored/values.h>
