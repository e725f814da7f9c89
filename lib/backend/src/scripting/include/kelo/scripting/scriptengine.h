#pragma once
// The script engine with its list of script objects, and the two engines the
// program uses: the main engine (23 objects, in the script thread) and the
// reduced engine of every document graph handler (13 objects, for the hooks).

#include <kelo/scripting/scriptenginebase.h>

namespace kelo::backend {

class JsAssembly;
class JsBend;
class JsBrep;
class JsCamLaser;
class JsCamUtil;
class JsClassifier;
class JsDocumentCreator;
class JsDocumentGraph;
class JsDocumentGraphManipulator;
class JsFileSystem;
class JsGeometryUtil;
class JsGraphNode;
class JsHttp;
class JsInternal;
class JsLocale;
class JsNest2;
class JsNest3;
class JsSettings;
class JsSharedData;
class JsSql;
class JsTables;
class JsUi;
class JsUtil;

// PropertiesT: the script object classes, in the order they are created and
// published below kelo.
template <class... PropertiesT> class ScriptEngine final : public ScriptEngineBase {
public:
    // profileFunctions: option profile-func (main engine only); version: the
    // program version in the main engine, nothing in a hook engine.
    ScriptEngine(bool threaded, bool profiling, QStringList profileFunctions,
        std::optional<kelo::ProgramVersion> version, QObject* parent = nullptr);
};

using MainScriptEngine = ScriptEngine<JsAssembly, JsBend, JsBrep, JsCamLaser, JsCamUtil, JsClassifier,
    JsDocumentCreator, JsDocumentGraph, JsDocumentGraphManipulator, JsFileSystem, JsGeometryUtil, JsGraphNode, JsHttp,
    JsInternal, JsLocale, JsNest2, JsNest3, JsSettings, JsSharedData, JsSql, JsTables, JsUi, JsUtil>;

// No ui, graph manipulation, documents, files, SQL, internal, classifier,
// locale or nesting: hook modules see those as undefined.
using HookScriptEngine = ScriptEngine<JsAssembly, JsBend, JsBrep, JsCamLaser, JsCamUtil, JsDocumentGraph,
    JsGeometryUtil, JsGraphNode, JsHttp, JsSharedData, JsTables, JsUtil, JsSettings>;

extern template class ScriptEngine<JsAssembly, JsBend, JsBrep, JsCamLaser, JsCamUtil, JsClassifier, JsDocumentCreator,
    JsDocumentGraph, JsDocumentGraphManipulator, JsFileSystem, JsGeometryUtil, JsGraphNode, JsHttp, JsInternal,
    JsLocale, JsNest2, JsNest3, JsSettings, JsSharedData, JsSql, JsTables, JsUi, JsUtil>;
extern template class ScriptEngine<JsAssembly, JsBend, JsBrep, JsCamLaser, JsCamUtil, JsDocumentGraph, JsGeometryUtil,
    JsGraphNode, JsHttp, JsSharedData, JsTables, JsUtil, JsSettings>;

} // namespace kelo::backend
