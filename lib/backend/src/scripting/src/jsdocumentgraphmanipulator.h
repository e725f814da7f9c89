#pragma once
// graphManipulator: changes of the document graph, with undo and redo.

#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <QStringList>

#include <memory>
#include <string_view>

namespace kelo::backend {

class ScriptEngineBase;

class JsDocumentGraphManipulator : public JsBase<JsDocumentGraphManipulator> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "graphManipulator";
    static constexpr bool takesThreadedFlag = true;

    JsDocumentGraphManipulator(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsDocumentGraphManipulator() override;

    // The operations whose graph edits run their hooks with profiling: each
    // name is a script method name, the operation is that name with "Impl".
    void setProfileFunctions(const QStringList& names);
    const QStringList& profiledOperations() const noexcept { return m_profiledOperations; }

signals:
    void throwErrorSignal(const QString& message);
    void undoPossible(bool possible);
    void redoPossible(bool possible);
    void documentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void backgroundThreadChange(int diff);

private slots:
    void onInternalTablesChanged(const kelo::rowapi::AnyTables& internalTables);
    void onExternalTablesChanged(const kelo::rowapi::AnyTables& externalTables);
    void onSharedDataChanged(const kelo::UserData& data);
    void onScriptLocationsChanged(const kelo::ScriptLocations& scriptLocations);

private:
    friend void wireScriptObject(ScriptEngineBase& engine, JsDocumentGraphManipulator& object);

    kelo::UserData m_sharedData;
    kelo::ScriptLocations m_scriptLocations;
    QStringList m_profiledOperations;
};

} // namespace kelo::backend
