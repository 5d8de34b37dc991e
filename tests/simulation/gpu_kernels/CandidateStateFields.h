/*
 * Locates differences between two candidate records by comparing raw bytes, member by member. A
 * table built once, on first use, holds a name, offset and size for each listed member, and both
 * comparison functions walk it in the same order with memcmp. One stops at the first mismatch and
 * falls back to a comparison of the whole record; the other collects the names of the mismatching
 * entries and has no such fallback. Because bits are compared and not values, 0.0f and -0.0f
 * differ, while two NaNs with the same bits match.
 */
#pragma once

#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The candidate record cut into named fields, so that a comparison of two
// records says which field differs first, not only that the bytes do.
namespace gpu_kernels_test {

struct CandidateStateField {
    // Points at the string literal the macro makes from the member path, so it needs no freeing
    // and reads like "body.current.force".
    const char* name;
    // Counted in bytes from the start of the whole record, even for a nested member, so one base
    // pointer per record is enough.
    std::size_t offset;
    // The full sizeof the member, so padding inside a nested struct is compared as part of that
    // field.
    std::size_t size;
};

// The record derives from the physics state, so offsets come from a sample.
#define VANTOREL_CANDIDATE_FIELD(path)                                                                     \
    CandidateStateField{#path,                                                                           \
                        static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&sample->path) -  \
                                                 reinterpret_cast<const unsigned char*>(sample.get())),   \
                        sizeof(sample->path)}

// In record order; together they cover every byte but the padding.
inline const std::vector<CandidateStateField>& CandidateStateFields()
{
    // Only the addresses and sizes of its members are used, not their values. It must be declared
    // before the table, whose initializer takes addresses inside it.
    static const auto sample = std::make_unique<vantorel::simulation::CudaCandidateState>();
    // Order decides which name is reported first. The entry for body.current overlaps the parts
    // listed before it and catches bytes that none of them cover. A member added to the record
    // needs an entry here, or a difference in it is reported as "padding" by FirstDifferingField
    // and left out by DifferingFields.
    static const std::vector<CandidateStateField> fields = {
        VANTOREL_CANDIDATE_FIELD(schemaVersion),
        VANTOREL_CANDIDATE_FIELD(candidateId),
        VANTOREL_CANDIDATE_FIELD(validationSeed),
        VANTOREL_CANDIDATE_FIELD(randomState),
        VANTOREL_CANDIDATE_FIELD(controlCursor),
        VANTOREL_CANDIDATE_FIELD(world),
        VANTOREL_CANDIDATE_FIELD(body.maxAngularSpeed),
        VANTOREL_CANDIDATE_FIELD(body.parameters),
        VANTOREL_CANDIDATE_FIELD(body.physicalParameters),
        VANTOREL_CANDIDATE_FIELD(body.corpusLocalIso),
        VANTOREL_CANDIDATE_FIELD(body.temporary),
        VANTOREL_CANDIDATE_FIELD(body.write),
        VANTOREL_CANDIDATE_FIELD(body.current.position),
        VANTOREL_CANDIDATE_FIELD(body.current.rotation),
        VANTOREL_CANDIDATE_FIELD(body.current.rotationQuat),
        VANTOREL_CANDIDATE_FIELD(body.current.linearSpeed),
        VANTOREL_CANDIDATE_FIELD(body.current.angularSpeed),
        VANTOREL_CANDIDATE_FIELD(body.current.force),
        VANTOREL_CANDIDATE_FIELD(body.current.torque),
        VANTOREL_CANDIDATE_FIELD(body.current),
        VANTOREL_CANDIDATE_FIELD(body.collisionReplacements),
        VANTOREL_CANDIDATE_FIELD(body.dynamicActive),
        VANTOREL_CANDIDATE_FIELD(body.dynamicType),
        VANTOREL_CANDIDATE_FIELD(vehicle.mobil),
        VANTOREL_CANDIDATE_FIELD(vehicle.vehicleEvents),
        VANTOREL_CANDIDATE_FIELD(vehicle.water),
        VANTOREL_CANDIDATE_FIELD(vehicle.wheels),
        VANTOREL_CANDIDATE_FIELD(vehicle.controls),
        VANTOREL_CANDIDATE_FIELD(vehicle.feedback),
        VANTOREL_CANDIDATE_FIELD(vehicle.linearSpeedCap),
        VANTOREL_CANDIDATE_FIELD(vehicle.integration),
        VANTOREL_CANDIDATE_FIELD(vehicle.frameHistory),
        VANTOREL_CANDIDATE_FIELD(vehicle.engine),
        VANTOREL_CANDIDATE_FIELD(vehicle.reverseGearSpeedThreshold),
        VANTOREL_CANDIDATE_FIELD(vehicle.turbo),
        VANTOREL_CANDIDATE_FIELD(vehicle.airControl),
        VANTOREL_CANDIDATE_FIELD(vehicle.contacts),
        VANTOREL_CANDIDATE_FIELD(vehicle.radiusSteering),
        VANTOREL_CANDIDATE_FIELD(vehicle.slipMemory),
        VANTOREL_CANDIDATE_FIELD(vehicle.gearedDrive),
        VANTOREL_CANDIDATE_FIELD(vehicle.lastComputeForcesTick),
        VANTOREL_CANDIDATE_FIELD(vehicle.dynaPartSprings),
        VANTOREL_CANDIDATE_FIELD(vehicle.forceAccumulators),
        VANTOREL_CANDIDATE_FIELD(race.player),
        VANTOREL_CANDIDATE_FIELD(race.checkpointSlotsPassed),
        VANTOREL_CANDIDATE_FIELD(race.playerSpawnLocation),
        VANTOREL_CANDIDATE_FIELD(race.lastAcceptedSpawnLocation),
        VANTOREL_CANDIDATE_FIELD(race.currentSpawnLocationInitialized),
        VANTOREL_CANDIDATE_FIELD(race.preparedEventTimeMs),
        VANTOREL_CANDIDATE_FIELD(race.progress),
        VANTOREL_CANDIDATE_FIELD(incrementalRespawnCount),
        VANTOREL_CANDIDATE_FIELD(finishTime),
        VANTOREL_CANDIDATE_FIELD(firstStep),
        VANTOREL_CANDIDATE_FIELD(stuntsEnabled),
        VANTOREL_CANDIDATE_FIELD(vehiclePassthrough),
        VANTOREL_CANDIDATE_FIELD(stunts),
        VANTOREL_CANDIDATE_FIELD(stuntEvents),
        VANTOREL_CANDIDATE_FIELD(collisionReplacementOverflow),
    };
    return fields;
}

#undef VANTOREL_CANDIDATE_FIELD

// The first field, in record order, whose bytes differ; a field of a record
// whose parts come before it is named by its first differing part.
inline std::optional<std::string> FirstDifferingField(const vantorel::simulation::CudaCandidateState& actual,
                                                      const vantorel::simulation::CudaCandidateState& expected)
{
    const auto* a = reinterpret_cast<const unsigned char*>(&actual);
    const auto* b = reinterpret_cast<const unsigned char*>(&expected);
    for (const CandidateStateField& field : CandidateStateFields()) {
        if (std::memcmp(a + field.offset, b + field.offset, field.size) != 0) {
            return std::string(field.name);
        }
    }
    // Reached only when every listed field matches, so a mismatch here lies in bytes outside all
    // the entries.
    if (std::memcmp(a, b, sizeof(vantorel::simulation::CudaCandidateState)) != 0) {
        return std::string("padding");
    }
    // No value means that the two records are identical byte for byte, padding included.
    return std::nullopt;
}

// Every field that differs, in record order, joined by commas.
inline std::string DifferingFields(const vantorel::simulation::CudaCandidateState& actual,
                                   const vantorel::simulation::CudaCandidateState& expected)
{
    const auto* a = reinterpret_cast<const unsigned char*>(&actual);
    const auto* b = reinterpret_cast<const unsigned char*>(&expected);
    std::string names;
    for (const CandidateStateField& field : CandidateStateFields()) {
        // Overlapping entries each report: if only the force in body.current differs, the result
        // is "body.current.force, body.current".
        if (std::memcmp(a + field.offset, b + field.offset, field.size) != 0) {
            // The separator goes before each name but the first, so the list has no trailing
            // comma.
            names += names.empty() ? field.name : std::string(", ") + field.name;
        }
    }
    // Empty when no listed field differs, which is weaker than equality of the records: bytes
    // outside the table may still differ, and FirstDifferingField would then return "padding".
    return names;
}

}  // namespace gpu_kernels_test
