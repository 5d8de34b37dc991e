#pragma once

#include <cstddef>

// Counts the calling thread's allocations through the global operator new,
// so a test can prove a steady-state query allocates nothing.
namespace optimized_cpu_test {

std::size_t AllocationsOnThisThread();

class AllocationProbe {
public:
    AllocationProbe() : start_(AllocationsOnThisThread()) {}
    std::size_t Allocations() const { return AllocationsOnThisThread() - start_; }

private:
    std::size_t start_;
};

}  // namespace optimized_cpu_test
