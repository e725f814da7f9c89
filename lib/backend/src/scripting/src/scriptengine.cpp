/*
 * Generates the code of the script engine template for two fixed sets of script objects, a full
 * one and a smaller one, in this one source file.
 */
#include "jsassembly.h"
#include "jsbend.h"
#include "jsbrep.h"
#include "jscamlaser.h"
#include "jscamutil.h"
#include "jsclassifier.h"
#include "jsdocumentcreator.h"
#include "jsdocumentgraph.h"
#include "jsdocumentgraphmanipulator.h"
#include "jsfilesystem.h"
#include "jsgeometryutil.h"
#include "jsgraphnode.h"
#include "jshttp.h"
#include "jsinternal.h"
#include "jslocale.h"
#include "jsnest2.h"
#include "jsnest3.h"
#include "jssettings.h"
#include "jsshareddata.h"
#include "jssql.h"
#include "jsui.h"
#include "scriptengineconstruction.h"

#include <kelo/scripting/jstables.h>
#include <kelo/scripting/jsutil.h>
#include <kelo/scripting/scriptengine.h>

namespace kelo::backend {

template class ScriptEngine<JsAssembly, JsBend, JsBrep, JsCamLaser, JsCamUtil, JsClassifier, JsDocumentCreator,
    JsDocumentGraph, JsDocumentGraphManipulator, JsFileSystem, JsGeometryUtil, JsGraphNode, JsHttp, JsInternal,
    JsLocale, JsNest2, JsNest3, JsSettings, JsSharedData, JsSql, JsTables, JsUi, JsUtil>;
// The order of the arguments is part of the type: code using this engine must name JsUtil before
// JsSettings, as here, or it means another, uninstantiated class. The set has no JsFileSystem,
// JsSql or JsUi.
template class ScriptEngine<JsAssembly, JsBend, JsBrep, JsCamLaser, JsCamUtil, JsDocumentGraph, JsGeometryUtil,
    JsGraphNode, JsHttp, JsSharedData, JsTables, JsUtil, JsSettings>;

} // namespace kelo::backend
