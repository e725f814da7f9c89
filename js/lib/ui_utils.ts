// Vertices named by the interactive edition: a vertex, or its key.

export function toVertex(vertexOrKey: kelo.Vertex | string): kelo.Vertex {
    if (typeof vertexOrKey !== "string") {
        return vertexOrKey;
    }
    const vertex = kelo.graph.vertices().find((candidate) => kelo.util.toKey(candidate) === vertexOrKey);
    if (vertex === undefined) {
        return kelo.throwError("No vertex found for key " + vertexOrKey);
    }
    return vertex;
}
