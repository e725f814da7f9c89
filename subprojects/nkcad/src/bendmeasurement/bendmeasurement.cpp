/*
 * Runs the chain from a sheet part to its measured bend views: block graph, subgraphs, then views.
 * An unusable font size or a missing brep gives an empty list.
 */
#include <nkcad/bendmeasurement/bendmeasurement.h>
#include <nkcad/bendmeasurement/measurementblockgraph.h>
#include <nkcad/bendmeasurement/measurementsubgraphs.h>

#include <cmath>

namespace nkcad {

std::vector<MeasurementView> bendMeasurementScenes(const Part& part, double fontSize)
{
    const Sheet& sheet = part.sheet();
    if (!std::isfinite(fontSize) || fontSize <= 0.0) {
        return {};
    }
    const MeasurementBlockGraph graph(sheet);
    if (!graph.brep) {
        return {};
    }
    const MeasurementSubGraphs subGraphs = measurementSubGraphs(graph);
    return measurementViews(graph.brep, subGraphs, fontSize);
}

} // namespace nkcad
