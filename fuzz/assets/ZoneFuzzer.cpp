/*
 * Reads the same bytes twice as a zone file, once as kind 1 under a flat zone path and once as
 * kind 2 under a frontier path, and derives a zone name after each successful read.
 */
#include "format/assets/zone/ZoneArchive.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

using namespace DodoFormat;

// One zone file, read as a flat and as a frontier zone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes a 32-bit size, so a larger input is dropped here rather than cut short by
    // the cast below.
    if (size > std::numeric_limits<u32>::max()) {
        return 0;
    }
    for (const u32 kind : {1u, 2u}) {
        CollectionZoneRecord record;
        record.ref.nodeIndex = 1;
        record.ref.kind = kind;
        record.ref.path = kind == 1 ? "Vudiriz\\ConstructionZone\\ConstructionZoneFlat\\Grass.TMZone.Gbx"
                                    : "Vudiriz\\ConstructionZone\\ConstructionZoneFrontier\\GrassDirt.TMZone.Gbx";
        if (ReadZoneArchive(record, data, static_cast<u32>(size), nullptr)) {
            std::string name;
            ZoneNameFromPath(record, name, 64);
        }
    }
    return 0;
}
