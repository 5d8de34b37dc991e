#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include <cstddef>

// How the kernels read the facts of their session (the car's packed
// configuration and the map's packed scene). The kernels are templates over
// a facts source: the uploaded blocks here, or in a session-linked kernel
// constants that the session's own compiled facts supply, so that one body
// serves both.
namespace vantorel::simulation::gpu_kernels {

inline constexpr u32 TuningOffset = offsetof(CudaPackedStaticConfigurationHeader, tuning);

// Four bytes from p as a little-endian word; bytes, so any alignment reads.
VANTOREL_HOST_DEVICE inline u32 LittleEndianWord(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

VANTOREL_HOST_DEVICE inline u64 LittleEndianDoubleWord(const u8* p)
{
    return static_cast<u64>(LittleEndianWord(p)) | (static_cast<u64>(LittleEndianWord(p + 4)) << 32);
}

// The facts as the device blocks of the session hold them.
struct UploadedSessionFacts {
    const u8* configuration = nullptr;
    const u8* scene = nullptr;

    // The headers; the uploaded blocks begin with them.
    VANTOREL_HOST_DEVICE const u8* ConfigurationBytes() const { return configuration; }
    VANTOREL_HOST_DEVICE const u8* SceneBytes() const { return scene; }
    // The blocks whose sections the headers' offsets point into.
    VANTOREL_HOST_DEVICE const u8* ConfigurationBase() const { return configuration; }
    VANTOREL_HOST_DEVICE const u8* SceneBase() const { return scene; }

    // Word Index of the tuning record, as a session-linked kernel reads it.
    template <u32 Index>
    VANTOREL_HOST_DEVICE u32 TuningWord() const
    {
        static_assert(Index * 4 < sizeof(CudaVehicleTuning));
        // A short last word reads zero bytes past the record's end.
        u8 bytes[4] = {};
        for (u32 i = 0; i < 4 && Index * 4 + i < sizeof(CudaVehicleTuning); ++i) {
            bytes[i] = configuration[TuningOffset + Index * 4 + i];
        }
        return LittleEndianWord(bytes);
    }
};

// A tuning fact of up to four bytes at byte offset ByteOffset of the tuning
// record: its word, shifted to the fact and cut to its width.
template <typename T, u32 ByteOffset, typename Facts>
VANTOREL_HOST_DEVICE T TuningFact(const Facts& facts)
{
    static_assert(sizeof(T) <= 4 && ByteOffset % 4 + sizeof(T) <= 4, "a fact lies within one word");
    const u32 word = facts.template TuningWord<ByteOffset / 4>() >> (8 * (ByteOffset % 4));
    if constexpr (sizeof(T) == 4) {
        return vantorel::BitCast<T>(word);
    } else if constexpr (sizeof(T) == 2) {
        return vantorel::BitCast<T>(static_cast<u16>(word));
    } else {
        return vantorel::BitCast<T>(static_cast<u8>(word));
    }
}

// True when the block is of the layout these kernels were built for.
VANTOREL_HOST_DEVICE inline bool ConfigurationLayoutMatches(const u8* configuration)
{
    using Configuration = CudaPackedStaticConfigurationHeader;
    return configuration != nullptr &&
           LittleEndianDoubleWord(configuration + offsetof(Configuration, magic)) == Configuration::Magic &&
           LittleEndianWord(configuration + offsetof(Configuration, schemaVersion)) == Configuration::SchemaVersion;
}

VANTOREL_HOST_DEVICE inline bool SceneLayoutMatches(const u8* scene)
{
    using Scene = CudaPackedSceneHeader;
    return scene != nullptr && LittleEndianDoubleWord(scene + offsetof(Scene, magic)) == Scene::Magic &&
           LittleEndianWord(scene + offsetof(Scene, schemaVersion)) == Scene::SchemaVersion;
}

// True when both blocks are of the layouts these kernels were built for.
template <typename Facts>
VANTOREL_HOST_DEVICE bool SessionLayoutsMatch(const Facts& facts)
{
    return ConfigurationLayoutMatches(facts.ConfigurationBytes()) && SceneLayoutMatches(facts.SceneBytes());
}

}  // namespace vantorel::simulation::gpu_kernels
