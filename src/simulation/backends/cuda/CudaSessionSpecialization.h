#pragma once

#include <memory>
#include <string>

namespace vantorel::simulation {

class CudaSessionModule;

// Reads the packed configuration and scene headers back from the start of
// their device copies and builds the session's specialised search module
// over them. Null, with the reason, on failure. GPU builds only.
std::shared_ptr<const CudaSessionModule> BuildCudaSessionSpecialization(const void* deviceConfiguration,
                                                                        const void* deviceScene,
                                                                        std::string& diagnostic) noexcept;

}  // namespace vantorel::simulation
