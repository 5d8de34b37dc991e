/*
 * Converts backends to and from their text ids by scanning one table in both directions, so a new
 * backend needs a row there to have an id.
 */
#include "viewer/runs/PhysicsBackend.h"

#include <array>
#include <utility>

namespace quenwick::viewer {

namespace physics_backend_detail {

// The size is written out, so a fifth row does not compile until it is raised.
constexpr std::array<std::pair<PhysicsBackend, const char*>, 4> Ids{{
    {PhysicsBackend::Reference, "reference"},
    {PhysicsBackend::OptimizedCpu, "optimized-cpu"},
    {PhysicsBackend::MultiThreadedCpu, "multi-threaded-cpu"},
    {PhysicsBackend::Cuda, "cuda"},
}};

}  // namespace physics_backend_detail

std::optional<PhysicsBackend> PhysicsBackendFromId(const QString& id)
{
    for (const auto& [backend, name] : physics_backend_detail::Ids) {
        if (id == QLatin1String(name)) {
            return backend;
        }
    }
    return std::nullopt;
}

QString PhysicsBackendId(PhysicsBackend backend)
{
    for (const auto& [candidate, name] : physics_backend_detail::Ids) {
        if (candidate == backend) {
            return QString::fromLatin1(name);
        }
    }
    // A value without a row gives a null string, which PhysicsBackendFromId answers with nullopt.
    return {};
}

}  // namespace quenwick::viewer
