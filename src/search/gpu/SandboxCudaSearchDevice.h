#pragma once

#include "search/gpu/CudaSearchSession.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchSession.h"

#include <memory>

namespace quenwick {

// The session configuration in the sandbox's terms.
vantorel::experimental::PhysicsSandboxCudaSearchConfiguration ToSandboxCudaSearchConfiguration(
    const CudaSearchSessionConfiguration& configuration);

// The search's seam over a sandbox's GPU search session.
std::unique_ptr<CudaSearchSession> WrapSandboxCudaSearchSession(
    vantorel::experimental::PhysicsSandboxCudaSearchSession session);

// The device of a GPU run: every session branches from wherever the sandbox
// stands when it is made, and the limits are the current device's. The
// sandbox must outlive the device and its sessions' creation.
CudaSearchDevice SandboxCudaSearchDevice(vantorel::experimental::PhysicsSandbox& sandbox);

}  // namespace quenwick
