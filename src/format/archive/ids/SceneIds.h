#pragma once

#include "engine/core/Types.h"

// Class and chunk ids of the scene and vehicle classes (family 0x0A).
namespace DodoFormat::SceneIds {

// The scene a decoration stands on.
namespace BaseScene {
inline constexpr u32 ClassId = 0x0A003000u;
}

// The base of scene mobils: their name and motion.
namespace SceneObject {
inline constexpr u32 ClassId = 0x0A005000u;
inline constexpr u32 NameChunk = 0x0A005001u;
inline constexpr u32 MotionChunk = 0x0A005003u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace SceneObject

// A child of a scene mobil placed by a location.
namespace LocatedChild {
inline constexpr u32 ClassId = 0x0A00F000u;
inline constexpr u32 ChildChunk = 0x0A00F000u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace LocatedChild

namespace SceneMobil {
inline constexpr u32 ClassId = 0x0A011000u;
inline constexpr u32 SceneObjectsChunk = 0x0A011003u;
inline constexpr u32 ItemChunk = 0x0A011005u;
inline constexpr u32 SolidChunk = 0x0A011006u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace SceneMobil

// One entry of a scene mobil's scene-object list.
namespace ListedSceneObject {
inline constexpr u32 ClassId = 0x0A014000u;
inline constexpr u32 ChildChunk = 0x0A014000u;
inline constexpr u32 ChildOrNamedChildChunk = 0x0A014001u;
inline constexpr u32 NameWithEightBytesChunk = 0x0A014002u;
inline constexpr u32 NameChunk = 0x0A014003u;
}  // namespace ListedSceneObject

namespace CarTuning {
inline constexpr u32 ClassId = 0x0A029000u;
// The first two chunks of every tuning; 0x0A029000 holds 12 reals.
inline constexpr u32 FirstChunk = 0x0A029000u;
inline constexpr u32 SecondChunk = 0x0A029001u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace CarTuning

namespace VehicleInitialParameters {
inline constexpr u32 ClassId = 0x0A02B000u;
inline constexpr u32 ParametersChunk = 0x0A02B00Cu;
}  // namespace VehicleInitialParameters

// The base whose id opens every decoded tuning chunk list.
namespace TuningBase {
inline constexpr u32 ClassId = 0x0A02E000u;
}

namespace TuningSet {
inline constexpr u32 ClassId = 0x0A030000u;
}

namespace VehicleMaterial {
inline constexpr u32 ClassId = 0x0A031000u;
inline constexpr u32 TextureChunk = 0x0A031004u;
inline constexpr u32 BlendChunk = 0x0A031005u;
inline constexpr u32 ContactChunk = 0x0A03100Eu;
inline constexpr u32 FeedbackChunk = 0x0A03100Fu;
}  // namespace VehicleMaterial

namespace WheelSettings {
inline constexpr u32 ClassId = 0x0A039000u;
inline constexpr u32 WheelsChunk = 0x0A039005u;
}  // namespace WheelSettings

}  // namespace DodoFormat::SceneIds
