/*
 * Answers OCCT's question whether to break off from the stop of the run current when the indicator
 * is made; the later check goes through the deadline, not the indicator.
 */
#include "runstopprogress.h"

#include <nkcore/deadline.h>

#include <memory>
#include <utility>

namespace nkgeo::kit::detail {
namespace {

class RunStopProgress : public Message_ProgressIndicator {
public:
    explicit RunStopProgress(std::shared_ptr<nkcore::RunStop> stop)
        : m_stop(std::move(stop))
    {
    }

    Standard_Boolean UserBreak() override { return m_stop->stopRequested(); }

    void Show(const Message_ProgressScope&, const Standard_Boolean) override { }

private:
    // Shared ownership keeps the stop alive while the kit holds a handle to the indicator.
    std::shared_ptr<nkcore::RunStop> m_stop;
};

} // namespace

Handle(Message_ProgressIndicator) runStopProgress()
{
    auto stop = nkcore::currentRunStop();
    if (!stop) {
        return nullptr;
    }
    return new RunStopProgress(std::move(stop));
}

void checkRunStop()
{
    nkcore::checkDeadline();
}

} // namespace nkgeo::kit::detail
