/*
 * Explicitly instantiates the ScriptEngine template for two sets of script object classes, so that
 * the code of both engines is generated in this translation unit. The script object headers are
 * included because the instantiations name their classes.
 */
#include "scriptengine.h"

#include "scriptengineconstruction.h"
#include "scripting/jsassembly.h"
#include "scripting/jsbend.h"
#include "scripting/jsbrep.h"
#include "scripting/jscamlaser.h"
#include "scripting/jscamutil.h"
#include "scripting/jsclassifier.h"
#include "scripting/jsdocumentcreator.h"
#include "scripting/jsdocumentgraph.h"
#include "scripting/jsdocumentgraphmanipulator.h"
#include "scripting/jsfilesystem.h"
#include "scripting/jsgeometryutil.h"
#include "scripting/jsgraphnode.h"
#include "scripting/jshttp.h"
#include "scripting/jsinternal.h"
#include "scripting/jslocale.h"
#include "scripting/jsnest2.h"
#include "scripting/jsnest3.h"
#include "scripting/jssettings.h"
#include "scripting/jsshareddata.h"
#include "scripting/jssql.h"
#include "scripting/jstables.h"
#include "scripting/jsui.h"
#include "scripting/jsutil.h"

namespace kelo::backend {

template class ScriptEngine<JsAssembly, JsBend, JsBrep, JsCamLaser, JsCamUtil, JsClassifier, JsDocumentCreator,
    JsDocumentGraph, JsDocumentGraphManipulator, JsFileSystem, JsGeometryUtil, JsGraphNode, JsHttp, JsInternal,
    JsLocale, JsNest2, JsNest3, JsSettings, JsSharedData, JsSql, JsTables, JsUi, JsUtil>;
// A narrower engine, without for example JsFileSystem, JsSql, JsUi and JsDocumentGraphManipulator.
// The order of the arguments is part of the type: JsSettings stands last here, and the same
// classes in another order would name a different specialization.
template class ScriptEngine<JsAssembly, JsBend, JsBrep, JsCamLaser, JsCamUtil, JsDocumentGraph, JsGeometryUtil,
    JsGraphNode, JsHttp, JsSharedData, JsTables, JsUtil, JsSettings>;

} // namespace kelo::backend
