#include "guards/engineguards.h"

#include "guards/scriptconsoleguards.h"
#include "guards/scriptdepthguards.h"
#include "guards/scriptelementguards.h"
#include "guards/scriptkeylistguards.h"
#include "guards/scriptlengthguards.h"
#include "guards/scriptmatchguards.h"
#include "guards/scriptpromisejobs.h"
#include "guards/scriptproxyguards.h"
#include "guards/scriptregexpguards.h"
#include "guards/scriptresultsizeguards.h"
#include "guards/scriptsourceguards.h"
#include "guards/scriptstackguards.h"
#include "guards/scriptsymbolsizes.h"
#include "guards/scripttextguards.h"
#include "guards/scriptwidthguards.h"

namespace kelo::backend {

void installEngineGuards(QJSEngine& engine, const EngineGuardSettings& settings)
{
    // A symbol collected leaves the engine's count of the memory of strings
    // as it was.
    installSymbolSizes(engine);
    // The engine's jobs never run, wherever the engine moves.
    discardPromiseJobs(engine);
    // The check goes in front of every built-in function, the guards' own
    // entries then in front of some of them.
    installStackGuards(engine);
    installElementGuards(engine);
    installLengthGuards(engine);
    installKeyListGuards(engine);
    installMatchGuards(engine);
    installRegExpGuards(engine);
    installTextGuards(engine);
    installResultSizeGuards(engine, settings.maxValueBytes);
    installWidthGuards(engine);
    installProxyGuards(engine, settings.maxConversionDepth);
    installDepthGuards(engine, settings.maxConversionDepth);
    installConsoleGuards(engine, settings.maxConversionDepth);
    installSourceGuards(engine, settings.maxSourceWidth);
}

} // namespace kelo::backend
