#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace quenwick::viewer {

// The physics backends a map can be loaded with, by their ids "reference",
// "optimized-cpu", "multi-threaded-cpu" and "cuda". The search and the library
// have enumerations of their own: convert through the id, never by value.
enum class PhysicsBackend : std::uint8_t {
    Reference = 0,
    OptimizedCpu = 1,
    MultiThreadedCpu = 2,
    Cuda = 3,
};

// Exact, case-sensitive match; anything else is no backend.
std::optional<PhysicsBackend> PhysicsBackendFromId(const QString& id);
QString PhysicsBackendId(PhysicsBackend backend);

}  // namespace quenwick::viewer
