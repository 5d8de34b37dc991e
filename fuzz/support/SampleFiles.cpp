/*
 * Builds sample GBX files in memory with the test writers, so fuzz seeds start from well-formed
 * input. GbxFiles gathers the byte buffers, taking its collection and zone files from one
 * WaterCollection spec and its container heads from ReferenceTableFile. DecorationMap stands
 * apart: it makes one map on first use and shares it for the rest of the process.
 */
#include "fuzz/support/SampleFiles.h"

#include "support/assets/DecorationFiles.h"
#include "support/assets/MaterialFiles.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/gbx/GbxWriter.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <cstdlib>

namespace fuzzsample {

namespace {

// The name is the stem of each file name: "Grass" gives Grass.TMZone.Gbx and
// GrassClip.TMEDClip.Gbx.
collectiontest::ZoneSpec FlatZone(const std::string& name)
{
    collectiontest::ZoneSpec zone;
    zone.fileName = name + ".TMZone.Gbx";
    zone.blockFile = name + ".TMEDFlat.Gbx";
    zone.clipFile = name + "Clip.TMEDClip.Gbx";
    zone.pylonFile = name + "Pylon.TMEDPylon.Gbx";
    zone.landHeight = 2;
    zone.hasWater = true;
    return zone;
}

// Folders two deep, a resource reference and an old head without use-file words.
std::vector<u8> ReferenceTableFile(u16 version)
{
    gbxtest::GbxWriter gbx;
    gbx.SetVersion(version).SetClassId(0x09005000u).SetUserData({1, 2, 3}).SetNodeCount(5).SetAncestorLevel(1);
    const u32 solid = gbx.AddFolderPath("Media\\Solid");
    // Node indices 1 to 3 stay below the node count of 5 set above.
    gbx.AddExternalReference(1, "Road.Solid.Gbx", solid, 1);
    gbx.AddExternalReference(2, "Other.Gbx", gbx.AddFolder(0, "Mobil"));
    gbx.AddResourceReference(3, 7);
    gbx.Body().U32(0x09005000u).U32(0).End();
    return gbx.Build();
}

}  // namespace

collectiontest::CollectionSpec WaterCollection()
{
    collectiontest::CollectionSpec spec;
    collectiontest::ZoneSpec frontier;
    frontier.fileName = "GrassDirt.TMZone.Gbx";
    frontier.frontier = true;
    frontier.blockFile = "GrassDirt.TMEDFrontier.Gbx";
    frontier.frontierParent = "Grass";
    frontier.frontierChild = "Dirt";
    // GbxFiles picks zones by position, 0 for a flat zone and 2 for the frontier, so keep this
    // order.
    spec.zones = {FlatZone("Grass"), FlatZone("Dirt"), frontier};
    spec.chunks = [](gbxtest::ChunkWriter& body) {
        body.U32(0x0303301Eu).Real(1.5f).Real(-2.0f).Real(4.0f).U32(1);
        // The surface pairs sit in a block the chunk walk skips and a byte search finds.
        body.U32(0x03033021u).U32(4 + 4 + (4 + 4 + 5) + (4 + 4 + 4));
        body.U32(0x0303301Du).U32(1).IdWord(0x40000000u).String("Grass").IdWord(0x40000000u).String("Dirt");
    };
    return spec;
}

std::vector<std::vector<u8>> GbxFiles()
{
    const collectiontest::CollectionSpec collection = WaterCollection();
    return {
        ReferenceTableFile(6),
        ReferenceTableFile(4),
        collectiontest::CollectionFile(collection),
        collectiontest::ZoneFile(collection.zones[0]),
        collectiontest::ZoneFile(collection.zones[2]),
        collectiontest::IdentityFile(0x03053000u, "Clip", "Vudiriz"),
        blockinfotest::BuildBlockFile({.spawnChunk = true, .helperChunk = true}),
        decorationtest::DecorationFile("Mood"),
        decorationtest::SizeFile(1, 40),
        materialtest::MaterialWithSurface(16),
        vehicletest::BuildTuningSetFile(vehicletest::CarTuningSpec::Complete()),
        vehicletest::BuildInitialParametersFile(),
        vehicletest::BuildMaterialSetFile(vehicletest::MakeMaterialSet(2)),
        vehicletest::BuildWheelSettingsFile(vehicletest::DefaultWheels()),
    };
}

const CGameCtnReplayMapInput& DecorationMap()
{
    static const CGameCtnReplayMapInput map = [] {
        CGameCtnReplayMapInput created;
        // A failure ends the process, so no caller gets a partly made map.
        if (!decorationtest::CreateDecorationMap(created)) {
            std::abort();
        }
        return created;
    }();
    return map;
}

}  // namespace fuzzsample
