#pragma once
// How a ScriptEngine is built from its list of script objects. Included where
// an engine type is instantiated.

#include "scriptenginewiring.h"

#include <kelo/scripting/scriptengine.h>

#include <QString>

#include <utility>

namespace kelo::backend {

template <class ScriptObject> void ScriptEngineBase::addScriptObject()
{
    auto* object = new ScriptObject(&m_currentReferencer, &m_profile, this);
    object->setProfiling(m_profiling);
    if constexpr (requires { ScriptObject::takesThreadedFlag; }) {
        object->setThreaded(m_threaded);
    }
    wireScriptObject(*this, *object);
    connect(object, &ScriptObject::throwErrorSignal, this, &ScriptEngineBase::onThrowError);
    publish(QString::fromLatin1(ScriptObject::scriptPath.data(), static_cast<int>(ScriptObject::scriptPath.size())),
        object);
}

template <class... PropertiesT>
ScriptEngine<PropertiesT...>::ScriptEngine(bool threaded, bool profiling, QStringList profileFunctions,
    std::optional<kelo::ProgramVersion> version, QObject* parent)
    : ScriptEngineBase(threaded, profiling, std::move(profileFunctions), version, parent)
{
    (addScriptObject<PropertiesT>(), ...);
    finishConstruction();
}

} // namespace kelo::backend
