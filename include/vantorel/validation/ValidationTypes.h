#pragma once

#include <cstddef>
#include <cstdint>

// The small plain types and game enumerations of the public interface.
namespace vantorel {

// Bytes the caller keeps alive for the duration of a call.
struct ByteView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    bool IsValid() const noexcept { return data != nullptr || size == 0; }
};

// The public copy of an engine vector.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

enum class MapEnvironment : std::uint8_t {
    Unknown = 0,
    Alpine = 1,
    Speed = 2,
    Rally = 3,
    Island = 4,
    Coast = 5,
    Bay = 6,
    Vudiriz = 7,
};

// The model of value n is the car of the environment of value n.
enum class VehicleModel : std::uint8_t {
    Unknown = 0,
    SnowCar = 1,
    DesertCar = 2,
    RallyCar = 3,
    IslandCar = 4,
    CoastCar = 5,
    BayCar = 6,
    VudirizCar = 7,
};

enum class PlayMode : std::uint8_t {
    Race = 0,
    Platform = 1,
    Puzzle = 2,
    Crazy = 3,
    Shortcut = 4,
    Stunts = 5,
};

// The enumerators as written; any other value is "Unknown".
const char* MapEnvironmentName(MapEnvironment environment) noexcept;
const char* VehicleModelName(VehicleModel model) noexcept;
const char* PlayModeName(PlayMode mode) noexcept;

}  // namespace vantorel
