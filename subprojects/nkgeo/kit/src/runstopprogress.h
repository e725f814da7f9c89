#pragma once
// The run's stop as the kit's own progress indicator: the kit's long
// algorithms (the STEP transfer) ask it whether to break off, and end
// early once the run this thread works for is to stop.

#include <Message_ProgressIndicator.hxx>

namespace nkgeo::kit::detail {

// Null outside a run, which nothing stops.
Handle(Message_ProgressIndicator) runStopProgress();

// After an algorithm that was given the progress: throws nkcore::DeadlineExceeded
// when the run is to stop (the algorithm's result is then incomplete).
void checkRunStop();

} // namespace nkgeo::kit::detail
