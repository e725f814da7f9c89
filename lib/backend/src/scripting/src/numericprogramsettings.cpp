/*
 * Calls the functions that supply the program's numeric limits one after another and discards what
 * they return, so that only the effects of the calls themselves remain. An exception from one of
 * them reaches the caller and leaves the later ones uncalled.
 */
#include "jshttp.h"

#include <kelo/base/cam/sheetpartlimit.h>
#include <kelo/base/cam/sumcrossinglimit.h>
#include <kelo/base/documentgraph/importdxf.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/scripting/documentlimits.h>
#include <kelo/scripting/numericprogramsettings.h>
#include <kelo/scripting/polygonsizelimit.h>
#include <kelo/scripting/scriptvaluelimits.h>
#include <kelo/scripting/sourcewidthlimit.h>

namespace kelo::backend {

void readNumericProgramSettings()
{
    // The cast to void marks the result as dropped on purpose, which also keeps a function
    // declared nodiscard from raising a warning here.
    static_cast<void>(configuredMaxSourceWidth());
    static_cast<void>(configuredScriptValueLimits());
    static_cast<void>(configuredMaxPdfCharacters());
    static_cast<void>(configuredMaxPdfTableColumns());
    static_cast<void>(configuredMaxPdfCellCharacters());
    static_cast<void>(configuredMaxPdfParagraphCharacters());
    static_cast<void>(configuredMaxSvgGradientStops());
    static_cast<void>(configuredMaxPolygonSegments());
    static_cast<void>(JsHttp::configuredTimeout());
    static_cast<void>(cam::configuredMaxSumCrossings());
    static_cast<void>(cam::configuredMaxSheetParts());
    static_cast<void>(configuredDxfLimits());
    static_cast<void>(configuredStepReadLimits());
    static_cast<void>(maxProjectArchiveSize());
}

} // namespace kelo::backend
