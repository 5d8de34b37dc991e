/*
 * Deals out a run's iteration indices by stride and splits its limit, giving the division's
 * remainder to the lowest-numbered workers one iteration each.
 */
#include "search/parallel/CpuWorkerShare.h"

namespace quenwick {

CpuWorkerShare ShareOfCpuWorker(std::uint32_t worker, std::uint32_t workerCount,
                                std::optional<std::uint64_t> maximumIterations)
{
    CpuWorkerShare share;
    share.firstIterationIndex = worker;
    share.iterationIndexStride = workerCount;
    if (maximumIterations) {
        // With a limit of 10 and 4 workers, 10 / 4 is 2 and the remainder 2, so workers 0 and 1
        // take 3 and workers 2 and 3 take 2. workerCount must not be 0.
        share.maximumIterations = *maximumIterations / workerCount + (worker < *maximumIterations % workerCount ? 1 : 0);
    }
    return share;
}

}  // namespace quenwick
