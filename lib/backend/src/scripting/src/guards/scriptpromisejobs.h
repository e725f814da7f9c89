#pragma once
// The engine's jobs (a promise's reactions, the resolution of a thenable)
// are events it posts to its reaction handler, a QObject that it makes with
// its first promise, without a parent, in the thread that makes that
// promise. An engine made in one thread and moved to another (the main
// engine, prepared in the creating thread before its own thread starts)
// would leave the handler behind: the jobs would run in the creating
// thread's event loop, on the engine's heap, while the engine's thread runs
// scripts on it; and a job run by any event loop runs outside every run's
// time limit. So the jobs never run: the handler goes with the engine to
// whatever thread it moves to, and there its jobs are dropped as they are
// delivered, as a run never waits for them.

class QJSEngine;

namespace kelo::backend {

// Makes the engine's reaction handler a child of `engine` and drops every
// job posted to it. Before any script runs, in the engine's thread.
void discardPromiseJobs(QJSEngine& engine);

} // namespace kelo::backend
