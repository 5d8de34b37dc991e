#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <array>

namespace solidtest {

inline constexpr u32 SolidClass = 0x09005000u;

// The mass properties a solid stores; the inertia in memory order (column
// after column).
struct SolidParameters {
    float mass = 0.0f;
    std::array<float, 3> centerOfMass{};
    std::array<float, 9> inertia{};
    float linearFluidFriction = 0.0f;
    float responseCoefA = 0.0f;
    float responseCoefB = 0.0f;
};

// Chunk 0x0900500E: every parameter.
void WriteSolidParameters(StaticSolidFileWriter& writer, const SolidParameters& parameters);
// Chunk 0x09005006: two words, mass, centre and inertia only.
void WriteSolidLegacyParameters(StaticSolidFileWriter& writer, const SolidParameters& parameters);
// Chunk 0x0900500D: the solid's root tree.
void WriteSolidTree(StaticSolidFileWriter& writer, const NodeRefWriter& tree);
// Chunk 0x09005011: the solid lives in the file of an external reference,
// and may still name a tree of this file.
void WriteSolidExternalTree(StaticSolidFileWriter& writer, u32 externalReference, const NodeRefWriter& tree);

}  // namespace solidtest
