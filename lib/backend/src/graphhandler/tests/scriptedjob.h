#pragma once
// A main script engine whose graph edits go to handlers running the given
// work-step code, with the standard hooks: scripts run on it, and the graph
// it last installed is kept.

#include "handlertesting.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/graphhandler/handlergrapheditor.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/scriptenginebase.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelo::testing {

class ScriptedJob {
public:
    explicit ScriptedJob(std::shared_ptr<const cam::WorkStepCode> code)
    {
        scripts.writeStandardHooks();
        ScriptLocations locations;
        locations.customScriptDir = scripts.path();
        emit engine.scriptLocationsChanged(locations);
        engine.setGraphEditorFactory(std::make_shared<backend::HandlerGraphEditorFactory>(std::move(code)));
        QObject::connect(&engine, &backend::ScriptEngineBase::documentGraphChanged,
            [this](const std::shared_ptr<const DocumentGraph>& g) { current = g; });
    }

    ~ScriptedJob()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    ScriptedJob(const ScriptedJob&) = delete;
    ScriptedJob& operator=(const ScriptedJob&) = delete;

    // The graph the graph and node objects read from now on (the manipulator
    // edits the graph of its own last edit).
    void install(std::shared_ptr<const DocumentGraph> graph) { emit engine.documentGraphChanged(std::move(graph)); }

    // `body` runs with m (graphManipulator), g (graph), n (node), caught(f)
    // (the text of what f throws, or 'none') and the arguments as a and b.
    ScriptResult run(const QString& body, const QVariantList& arguments = {})
    {
        ScriptResult result;
        const auto connection = QObject::connect(
            &engine, &backend::ScriptEngineBase::scriptResult, [&](const ScriptResult& r) { result = r; });
        engine.onRunScript("t",
            QStringLiteral("(function (a, b) { var m = kelo.graphManipulator; var g = kelo.graph; var n = kelo.node;\n"
                           "var caught = function (f) { try { f(); return 'none'; } catch (e) { return String(e); } "
                           "};\n")
                + body + QStringLiteral("})"),
            arguments);
        QObject::disconnect(connection);
        return result;
    }
    std::string text(const QString& body, const QVariantList& arguments = {})
    {
        const auto result = run(body, arguments);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return result.returnValue.toString().toStdString();
    }

    ScriptFolder scripts;
    backend::MainScriptEngine engine { false, false, {}, std::nullopt };
    std::shared_ptr<const DocumentGraph> current;
};

// A rectangle as the script form of a layered drawing: its outline
// counter-clockwise or clockwise, and an optional square hole of side 4 at
// (3, 3) running the other way round, or the same way when `holeAlike`.
inline QString rectangleDrawing(double width, double height, bool clockwise, bool hole, bool holeAlike = false)
{
    const auto point = [](double x, double y) { return QStringLiteral("{ entries: [%1, %2] }").arg(x).arg(y); };
    const auto loop = [&](std::vector<std::pair<double, double>> corners, bool reversed) {
        if (reversed) {
            std::reverse(corners.begin(), corners.end());
        }
        QStringList segments;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& [ax, ay] = corners[i];
            const auto& [bx, by] = corners[(i + 1) % corners.size()];
            segments << QStringLiteral("{ type: 1, from: %1, to: %2, center: %3, radius: -1, length: 1 }")
                            .arg(point(ax, ay), point(bx, by), point(0, 0));
        }
        return segments.join(", ");
    };
    QString segments = loop({ { 0, 0 }, { width, 0 }, { width, height }, { 0, height } }, clockwise);
    if (hole) {
        segments += QStringLiteral(", ")
            + loop({ { 3, 3 }, { 7, 3 }, { 7, 7 }, { 3, 7 } }, holeAlike ? clockwise : !clockwise);
    }
    return QStringLiteral("{ layers: [{ name: '0', number: 0 }], layeredPaths: [{ first: 0, second: [%1] }], "
                          "layerToLayeredPathDescriptors: [[0]] }")
        .arg(segments);
}

} // namespace kelo::testing
