#pragma once
// What the evaluations on one thread keep from one to the next: the decoded
// order, the instances placed, the free translations of every variant and the
// sets the no-fit regions are gathered in, each with the storage it has grown,
// so that an evaluation reuses what the one before it allocated. One scratch
// belongs to one thread at a time.

#include <memory>

namespace nknest::detail {

class EvaluationScratch {
public:
    struct Buffers;

    EvaluationScratch();
    EvaluationScratch(const EvaluationScratch&) = delete;
    EvaluationScratch& operator=(const EvaluationScratch&) = delete;
    ~EvaluationScratch();

    Buffers& buffers() { return *m_buffers; }

private:
    std::unique_ptr<Buffers> m_buffers;
};

} // namespace nknest::detail
