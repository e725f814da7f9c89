#pragma once
// The connections between the script engine and those of its script objects
// that talk to it beyond the error signal. Objects without any use the
// template, which does nothing.

namespace kelo::backend {

class ScriptEngineBase;
class JsDocumentGraph;
class JsDocumentGraphManipulator;
class JsGraphNode;
class JsInternal;
class JsSharedData;
class JsTables;
class JsUi;

template <class ScriptObject> void wireScriptObject(ScriptEngineBase& /*engine*/, ScriptObject& /*object*/) { }

void wireScriptObject(ScriptEngineBase& engine, JsDocumentGraph& object);
void wireScriptObject(ScriptEngineBase& engine, JsDocumentGraphManipulator& object);
void wireScriptObject(ScriptEngineBase& engine, JsGraphNode& object);
void wireScriptObject(ScriptEngineBase& engine, JsInternal& object);
void wireScriptObject(ScriptEngineBase& engine, JsSharedData& object);
void wireScriptObject(ScriptEngineBase& engine, JsTables& object);
void wireScriptObject(ScriptEngineBase& engine, JsUi& object);

} // namespace kelo::backend
