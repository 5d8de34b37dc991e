#include "support/installed_game/SyntheticInstalledGame.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "format/archive/ids/GameIds.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/pack/PackHashedFileName.h"
#include "support/assets/CollectionFiles.h"
#include "support/assets/DecorationFiles.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/camera/CameraFileWriter.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/PackWriter.h"
#include "support/replay/ReplayWriter.h"
#include "support/static_solid/SolidTreeFiles.h"
#include "support/installed_game/HandlingModelCars.h"
#include "support/vehicle/DrivableCarTuning.h"
#include "support/vehicle/HandlingModelTunings.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

namespace synthetic_installed_game_detail {

constexpr u8 EnvironmentKeySeed = 31;
constexpr u8 VehicleKeySeed = 47;
// Packs added later take keys from here on.
constexpr u8 FirstAddedKeySeed = 17;

namespace GameIds = DodoFormat::GameIds;

std::string SolidPackName(const std::string& fileName)
{
    const std::string path = std::string(EnvironmentName) + "\\Media\\Solid\\" + fileName;
    std::array<char, 256> hashed{};
    if (!DodoFormat::HashedSolidPackFileName(path.c_str(), hashed.data(), hashed.size())) {
        throw std::logic_error("solid name does not hash");
    }
    return hashed.data();
}

// How a solid looks: the colour of its vertices and the surface material of
// its visual's material, which only the viewer reads.
struct SolidLook {
    u32 colour = 0;
    u8 visualSurfaceMaterial = 0;
};

const SolidLook RoadLook{solidtest::PackVisualColour(70, 70, 76, 255), 16};
const SolidLook GroundLook{solidtest::PackVisualColour(74, 140, 62, 255), 2};
// Concrete by the surface table, so the stands are not taken for ground.
const SolidLook StandsLook{solidtest::PackVisualColour(200, 200, 196, 255), 12};

solidtest::SolidTree MeshTree(solidtest::MeshArrays mesh, u16 surfaceMaterial, const SolidLook& look)
{
    solidtest::SolidTree root;
    root.visual = solidtest::VisualOfMesh(mesh, look.colour, look.visualSurfaceMaterial);
    solidtest::GeometryShape shape;
    shape.kind = solidtest::MeshShape;
    shape.mesh = std::move(mesh);
    root.shape = shape;
    root.surfaceMaterialId = surfaceMaterial;
    return root;
}

solidtest::StaticSolidFile MeshSolid(solidtest::MeshArrays mesh, u16 surfaceMaterial, const SolidLook& look)
{
    return solidtest::SolidFileOfTrees(MeshTree(std::move(mesh), surfaceMaterial, look));
}

solidtest::StaticSolidFile SquareSolid(float halfSize, float height, u16 surfaceMaterial, const SolidLook& look)
{
    return MeshSolid(solidtest::FlatSquareMesh(halfSize, halfSize, halfSize, height), surfaceMaterial, look);
}

// The turn's road: the quarter disc around the cell's corner (32, 0), from
// the +z direction (the east side's far end) to the -x direction (the
// south side's far end), in 16 segments.
solidtest::StaticSolidFile TurnSolid()
{
    constexpr float cellSize = 32.0f;
    constexpr float halfPi = 1.57079637f;
    constexpr float pi = 3.14159274f;
    constexpr u32 segments = 16;
    return MeshSolid(solidtest::FlatSectorMesh(cellSize, 0.0f, cellSize, 0.0f, halfPi, pi, segments),
                     RoadSurfaceMaterial, RoadLook);
}

// The ramp's road: a 32 m square that falls one layer from its south side
// (z = 0) to its north side, wound as the flat square so its normal points up.
solidtest::StaticSolidFile RampSolid()
{
    constexpr float cellSize = 32.0f;
    solidtest::MeshArrays mesh;
    mesh.vertices = {{0.0f, LayerHeight, 0.0f},
                     {cellSize, LayerHeight, 0.0f},
                     {cellSize, 0.0f, cellSize},
                     {0.0f, 0.0f, cellSize}};
    const float length = std::sqrt(cellSize * cellSize + LayerHeight * LayerHeight);
    const std::array<float, 3> normal{0.0f, cellSize / length, LayerHeight / length};
    const float distance = -normal[1] * LayerHeight;
    mesh.triangles = {{normal, distance, {0, 2, 1}, 0}, {normal, distance, {0, 3, 2}, 0}};
    return MeshSolid(std::move(mesh), RoadSurfaceMaterial, RoadLook);
}

// The car's body ellipsoid, its bottom 0.4 m up, above four wheel spheres of
// radius 0.4: clear of the road while the springs carry the car.
solidtest::StaticSolidFile CarSolid()
{
    using solidtest::BoundedShape;
    solidtest::SolidTree root;
    solidtest::SolidTree body;
    body.name = "BodySurf";
    body.location = solidtest::TranslationLocation(0.0f, 0.9f, 0.0f);
    body.shape = BoundedShape(solidtest::EllipsoidShape, {0, 0, 0}, {1.0f, 0.5f, 2.0f});
    root.children.push_back(body);
    struct Wheel {
        const char* name;
        float x;
        float z;
    };
    for (const Wheel& wheel : {Wheel{"FLSurf", 0.8f, 1.4f}, Wheel{"FRSurf", -0.8f, 1.4f},
                               Wheel{"RRSurf", -0.8f, -1.3f}, Wheel{"RLSurf", 0.8f, -1.3f}}) {
        solidtest::SolidTree tree;
        tree.name = wheel.name;
        tree.location = solidtest::TranslationLocation(wheel.x, 0.4f, wheel.z);
        tree.shape = BoundedShape(solidtest::SphereShape, {0, 0, 0}, {0.4f, 0.4f, 0.4f}, 1);
        root.children.push_back(tree);
    }
    return solidtest::SolidFileOfTrees(root);
}

// The car's contact materials: the first, which every surface without a
// material of its own takes (the road's asphalt among them), scales nothing
// and makes no fake-contact bumps.
std::vector<u8> CarMaterials()
{
    vehicletest::VehicleMaterialSetSpec set = vehicletest::MakeMaterialSet(3);
    set.materials[0].blendStored = {1.0f, 1.0f, 1.0f, 1.0f};
    set.materials[0].textureReference = 0xFFFFFFFFu;
    return vehicletest::BuildMaterialSetFile(set);
}

// The car's race cameras, as an installed car has them: a far chase camera
// of the Race model and a near one of the Race2 model, with flat curves.
std::vector<vehicletest::VehicleCameraFile> CarCameras()
{
    cameratest::RaceConfig far;
    far.common.height = 3.0f;
    far.common.minimumDistance = 7.0f;
    far.common.maximumDistance = 9.0f;
    far.common.baseFieldOfView = 70.0f;
    far.common.initialFieldOfView = 70.0f;
    cameratest::Race2Config near;
    near.common.height = 2.0f;
    near.common.minimumDistance = 4.0f;
    near.common.maximumDistance = 5.0f;
    near.flyingLookCurve = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    near.yawFromSpeedCurve = {{0.0f, 0.0f}, {100.0f, 0.0f}};
    near.rollFromSpeedCurve = {{0.0f, 0.0f}, {100.0f, 0.0f}};
    return {{"Race.Camera.Gbx", cameratest::BuildRaceCameraFile(far).bytes, 0x24085000u},
            {"Race2.Camera.Gbx", cameratest::BuildRace2CameraFile(near).bytes, 0x24086000u}};
}

std::array<float, 24> GroundSpawnAt(float height, float x = 0.0f, float z = 0.0f)
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, height, z, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
}

// Where the start block puts the car, in the block's frame.
constexpr float StartSpawnX = 16.0f;
constexpr float StartSpawnZ = 16.0f;

// The race trigger of a checkpoint or finish block: a box across the road,
// 4 m high and 2 m deep, in the middle of the block's square.
constexpr std::array<float, 3> TriggerCenter{16.0f, 2.0f, 16.0f};
constexpr std::array<float, 3> TriggerHalfExtents{16.0f, 2.0f, 1.0f};
// The item words of a trigger (the physics item's flag words): active,
// collision group 1 (it meets the car without impulses), basic contact
// interest and static collision.
constexpr u32 TriggerItemWord0 = (1u << 13) | (1u << 17) | (1u << 19);

// The circuit base's models take their mobils' item words unchanged, so the
// words carry the static collision group (4): without a group the ground and
// the stands collide with nothing, and a car off the road falls forever.
constexpr u32 CircuitBaseItemWord0 = blockinfotest::MobilItemWord0 | (4u << 13);

std::string TriggerMobilFileName(const std::string& block) { return block + "Trigger.Mobil.Gbx"; }
std::string TriggerSolidFileName(const std::string& block) { return block + "Trigger.Solid.Gbx"; }

// The external mobil file of a block's trigger, as the game stores it: a
// scene mobil named as a trigger whose item chunk names the trigger solid,
// then the trigger's item words.
std::vector<u8> TriggerMobilFile(const std::string& block, const char* triggerName)
{
    constexpr u32 solidNode = 1;
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(0x0A011000u).SetNodeCount(10);
    gbx.AddExternalReference(solidNode, TriggerSolidFileName(block), gbx.AddFolderPath("Media\\Solid"));
    gbxtest::ChunkWriter& body = gbx.Body();
    body.U32(0x0A005001u).Id(triggerName);
    body.U32(0x0A011005u);
    body.U32(0x06003001u).NodeRef(solidNode);
    body.U32(0x06003011u).U32(TriggerItemWord0).U32(0).U16(0);
    body.End();
    body.End();
    return gbx.Build();
}

// A race block info: one ground variant whose one scene mobil lists the
// trigger as a named child at the block's origin, then carries the road
// solid with its item words. The child comes first, so that the road's
// item words, read last, reach only the road.
std::vector<u8> RaceBlockInfoFile(const std::string& block, const char* triggerName,
                                  const blockinfotest::BlockInfoFileSpec& spec)
{
    constexpr u32 roadNode = 1;
    constexpr u32 triggerNode = 2;
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(spec.classId).SetNodeCount(400);
    gbx.AddExternalReference(roadNode, spec.solids.at(0), gbx.AddFolderPath("Media\\Solid"));
    gbx.AddExternalReference(triggerNode, TriggerMobilFileName(block), gbx.AddFolderPath("Mobil"));
    gbxtest::ChunkWriter& body = gbx.Body();
    blockinfotest::WriteCollectorPrefix(body, spec.identifier, spec.collection);
    blockinfotest::WriteMainChunkHead(body);
    blockinfotest::WriteUnitList(body, 100, spec.groundUnits);
    blockinfotest::WriteUnitList(body, 150, {});
    body.U32(1).U32(1);  // one ground variant with one mobil
    body.NodeRef(200).U32(0x0A011000u);
    body.U32(0x0A005001u).Id("Mobil");
    // The scene objects: one, whose named child is the trigger mobil file,
    // at the identity location (rotation rows, then the translation).
    body.U32(0x0A011003u).U32(1).NodeRef(201).U32(0x0A014000u);
    body.U32(0x0A014001u).U32(1).NodeRef(triggerNode).U32(2).U32(0xFFFFFFFFu).Id(triggerName);
    for (const float value : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}) {
        body.Real(value);
    }
    body.U32(0).End();
    body.U32(0x0A011005u);
    body.U32(0x06003001u).NodeRef(roadNode);
    // The item words of every road mobil of the pack (blockinfotest::WriteInlineSceneMobil).
    body.U32(0x06003011u).U32(blockinfotest::MobilItemWord0).U32(0x123u).U16(1);
    body.End();
    body.End();
    body.U32(0);  // air variants
    if (spec.spawns.has_value()) {
        blockinfotest::WriteSpawnChunk(body, *spec.spawns);
    }
    body.End();
    return gbx.Build();
}

std::string MobilPackName(const std::string& fileName)
{
    const std::string path = std::string(EnvironmentName) + "\\Mobil\\" + fileName;
    std::array<char, 512> hashed{};
    if (!DodoFormat::HashedMobilPackFileName(path.c_str(), hashed.data(), hashed.size())) {
        throw std::logic_error("mobil name does not hash");
    }
    return hashed.data();
}

// A closed box of triangles, each wound so that its normal points out. The
// static scene collides with meshes only: a primitive box in a static solid
// carries no size.
solidtest::MeshArrays BoxMesh(const std::array<float, 3>& center, const std::array<float, 3>& half)
{
    solidtest::MeshArrays mesh;
    for (u32 corner = 0; corner < 8; ++corner) {
        mesh.vertices.push_back({center[0] + ((corner & 1u) != 0 ? half[0] : -half[0]),
                                 center[1] + ((corner & 2u) != 0 ? half[1] : -half[1]),
                                 center[2] + ((corner & 4u) != 0 ? half[2] : -half[2])});
    }
    // Per face: the axis, the side and its four corners in a ring.
    struct Face {
        u32 axis;
        float sign;
        std::array<u32, 4> ring;
    };
    constexpr Face faces[] = {{0, -1.0f, {0, 2, 6, 4}}, {0, 1.0f, {1, 3, 7, 5}}, {1, -1.0f, {0, 1, 5, 4}},
                              {1, 1.0f, {2, 3, 7, 6}},  {2, -1.0f, {0, 1, 3, 2}}, {2, 1.0f, {4, 5, 7, 6}}};
    for (const Face& face : faces) {
        std::array<float, 3> normal{};
        normal[face.axis] = face.sign;
        const float distance = -(face.sign * (center[face.axis] + face.sign * half[face.axis]));
        for (const std::array<u32, 3> triangle : {std::array<u32, 3>{face.ring[0], face.ring[1], face.ring[2]},
                                                   std::array<u32, 3>{face.ring[0], face.ring[2], face.ring[3]}}) {
            const auto& a = mesh.vertices[triangle[0]];
            const auto& b = mesh.vertices[triangle[1]];
            const auto& c = mesh.vertices[triangle[2]];
            const std::array<float, 3> ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const std::array<float, 3> ac{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const std::array<float, 3> cross{ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                                             ab[0] * ac[1] - ab[1] * ac[0]};
            const bool outward = cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2] > 0.0f;
            mesh.triangles.push_back({normal, distance,
                                      outward ? triangle : std::array<u32, 3>{triangle[0], triangle[2], triangle[1]},
                                      0});
        }
    }
    return mesh;
}

solidtest::StaticSolidFile TriggerSolid()
{
    solidtest::SolidTree root;
    solidtest::GeometryShape shape;
    shape.kind = solidtest::MeshShape;
    shape.mesh = BoxMesh(TriggerCenter, TriggerHalfExtents);
    root.shape = shape;
    root.surfaceMaterialId = RoadSurfaceMaterial;
    return solidtest::SolidFileOfTrees(root);
}

void AddBlockInfo(testpack::PackWriter& pack, const std::string& path, const blockinfotest::BlockInfoFileSpec& spec)
{
    testpack::PackFileOptions options;
    options.classId = spec.classId;
    pack.AddFile(path, blockinfotest::BlockInfoFile(spec), options);
}

std::string ConstructionBlockPath(const std::string& identifier)
{
    return std::string(EnvironmentName) + "\\ConstructionBlockInfo\\" + identifier + ".TMEDClassic.Gbx";
}

blockinfotest::UnitSpec SurfaceUnit(const char* surface)
{
    blockinfotest::UnitSpec unit;
    unit.surface = surface;
    return unit;
}

collectiontest::ZoneSpec FlatZone(const char* name, const char* clip, bool hasWater)
{
    collectiontest::ZoneSpec zone;
    zone.fileName = std::string(name) + ".TMZone.Gbx";
    zone.blockFile = std::string(name) + ".TMEDFlat.Gbx";
    zone.clipFile = std::string(clip) + ".TMEDClip.Gbx";
    zone.hasWater = hasWater;
    return zone;
}

// The zone's landscape and its clip have units but no solids, so a landscape
// makes no static geometry of its own.
void AddZoneBlockInfos(testpack::PackWriter& pack, const collectiontest::ZoneSpec& zone, const char* name,
                       const char* clipName)
{
    pack.AddFile(std::string(collectiontest::FlatZoneFolder) + zone.fileName, collectiontest::ZoneFile(zone));
    blockinfotest::BlockInfoFileSpec landscape;
    landscape.classId = GameIds::BlockInfoFlat::ClassId;
    landscape.identifier = name;
    landscape.collection = EnvironmentName;
    landscape.groundUnits = {SurfaceUnit(GrassSurfaceId)};
    AddBlockInfo(pack, collectiontest::BlockFolder + zone.blockFile, landscape);

    blockinfotest::BlockInfoFileSpec clip = landscape;
    clip.classId = GameIds::BlockInfoClip::ClassId;
    clip.identifier = clipName;
    AddBlockInfo(pack, collectiontest::BlockFolder + zone.clipFile, clip);
}

// The collection with water: the dry flat zone "Grass", the default base,
// and the wet flat zone of the pools, whose water stands PoolWaterDepth
// above the landscape.
void AddGrassCollection(testpack::PackWriter& pack)
{
    const collectiontest::ZoneSpec grass = FlatZone(GrassZone, GrassClip, false);
    const collectiontest::ZoneSpec pool = FlatZone(PoolZone, PoolClip, true);
    collectiontest::CollectionSpec collection;
    collection.zones = {grass, pool};
    collection.chunks = [](gbxtest::ChunkWriter& body) {
        // Surface, secondary and render offsets, then dry outside the map.
        body.U32(0x0303301Eu).Real(PoolWaterDepth).Real(-1000.0f).Real(-1000.0f).U32(0);
    };
    testpack::PackFileOptions collectionOptions;
    collectionOptions.classId = 0x03033000u;
    pack.AddFile(collectiontest::CollectionPath, collectiontest::CollectionFile(collection), collectionOptions);
    AddZoneBlockInfos(pack, grass, GrassZone, GrassClip);
    AddZoneBlockInfos(pack, pool, PoolZone, PoolClip);
}

void AddCircuitBase(testpack::PackWriter& pack, u32 itemWord0)
{
    blockinfotest::BlockInfoFileSpec base;
    base.identifier = CircuitBaseBlock;
    base.collection = EnvironmentName;
    base.solids = {"BaseGround.Solid.Gbx", "BaseStands.Solid.Gbx"};
    base.useFile = 1;
    base.itemWord0 = itemWord0;
    base.spawns = GroundSpawnAt(CircuitBaseGroundHeight);
    AddBlockInfo(pack, ConstructionBlockPath(CircuitBaseBlock), base);
}

std::vector<u8> EnvironmentPack(const std::function<void(testpack::PackWriter&)>& change = {},
                                ReplayVehicleHandlingModel carModel = ReplayVehicleHandlingModel::SlipResponse)
{
    testpack::PackWriter pack;
    AddGrassCollection(pack);

    for (const char* block : {RoadBlock, StartBlock, CheckpointBlock, FinishBlock, TurnBlock, RampBlock, StartSlopeBlock}) {
        const std::string solid = std::string(block) + ".Solid.Gbx";
        blockinfotest::BlockInfoFileSpec spec;
        spec.identifier = block;
        spec.collection = EnvironmentName;
        spec.solids = {solid};
        spec.groundUnits = {SurfaceUnit(RoadSurfaceId)};
        const bool checkpoint = std::string(block) == CheckpointBlock;
        if (std::string(block) == StartBlock || checkpoint) {
            // A block's spawn is in the block's frame, whose origin is a
            // corner of its square: the car starts, and respawns at the
            // checkpoint, on the road in its middle, facing along it (a
            // start in the air would land as a stunt).
            spec.spawns = GroundSpawnAt(0.0f, StartSpawnX, StartSpawnZ);
        }
        const bool sloped = std::string(block) == RampBlock || std::string(block) == StartSlopeBlock;
        if (std::string(block) == StartSlopeBlock) {
            // Half a metre above the slope's middle.
            spec.spawns = GroundSpawnAt(LayerHeight * 0.5f + 0.5f, StartSpawnX, StartSpawnZ);
        }
        if (checkpoint || std::string(block) == FinishBlock) {
            const char* triggerName = checkpoint ? "TriggerCheckpoint" : "TriggerFinishLine";
            testpack::PackFileOptions options;
            options.classId = spec.classId;
            pack.AddFile(ConstructionBlockPath(block), RaceBlockInfoFile(block, triggerName, spec), options);
            pack.AddFile(MobilPackName(TriggerMobilFileName(block)), TriggerMobilFile(block, triggerName),
                         {.compressed = true});
            solidtest::AddStaticSolidFile(pack, SolidPackName(TriggerSolidFileName(block)), TriggerSolid());
        } else {
            AddBlockInfo(pack, ConstructionBlockPath(block), spec);
        }
        solidtest::AddStaticSolidFile(pack, SolidPackName(solid),
                                      std::string(block) == TurnBlock ? TurnSolid()
                                      : sloped                        ? RampSolid()
                                                                      : SquareSolid(16.0f, 0.0f, RoadSurfaceMaterial, RoadLook));
    }

    AddCircuitBase(pack, CircuitBaseItemWord0);
    solidtest::AddStaticSolidFile(pack, SolidPackName("BaseGround.Solid.Gbx"),
                                  SquareSolid(512.0f, 0.0f, GroundSurfaceMaterial, GroundLook));
    solidtest::AddStaticSolidFile(pack, SolidPackName("BaseStands.Solid.Gbx"),
                                  SquareSolid(8.0f, 12.0f, RoadSurfaceMaterial, StandsLook));

    // An environment pack carries its own car, which is where a route finds it.
    vehicletest::VehiclePackContent car;
    car.tuning = vehicletest::HandlingModelTuningFile(carModel);
    car.solid = CarSolid();
    car.materials = CarMaterials();
    car.cameras = CarCameras();
    vehicletest::AddVehicleFiles(pack, car);

    // The map size comes from the map itself; the size file gives the layer
    // of the landscape.
    decorationtest::AddDecoration(pack, std::string(EnvironmentName) + "\\ConstructionDecoration\\" + DecorationName,
                                  decorationtest::SizeFile(DefaultZoneHeight, 16), DecorationName, EnvironmentName,
                                  MapAuthor);
    if (change) {
        change(pack);
    }
    return pack.Build(testpack::MakePackKey(EnvironmentKeySeed));
}

std::vector<u8> VehiclePack()
{
    testpack::PackWriter pack;
    vehicletest::VehiclePackContent content;
    content.tuning = vehicletest::DrivableCarTuningFile();
    content.solid = CarSolid();
    content.materials = CarMaterials();
    vehicletest::AddVehicleFiles(pack, content);
    return pack.Build(testpack::MakePackKey(VehicleKeySeed));
}

// The pack of a car of another handling model: its vehicle files alone.
std::vector<u8> CarPack(ReplayVehicleHandlingModel model, u8 keySeed)
{
    testpack::PackWriter pack;
    vehicletest::VehiclePackContent car;
    car.tuning = vehicletest::HandlingModelTuningFile(model);
    car.solid = CarSolid();
    car.materials = CarMaterials();
    car.cameras = CarCameras();
    vehicletest::AddVehicleFiles(pack, car);
    return pack.Build(testpack::MakePackKey(keySeed));
}

// Key seeds of the car packs, after those of the two packs above.
constexpr u8 CarPackKeySeed(std::size_t carIndex) { return static_cast<u8>(101 + 13 * carIndex); }

void WriteBytes(const std::filesystem::path& path, const std::vector<u8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::filesystem::path MakeTemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quenwick-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    return pattern;
}

// The ghost of a drive: its race time, its checkpoint times (chunk
// 0x0309200B as the game writes it: the count, then per checkpoint its time
// and stunt score; the library skips it), the car, its state samples and
// its inputs.
replaytest::GhostSpec SyntheticDriveGhost(const SyntheticDrive& drive, ReplayVehicleHandlingModel car)
{
    namespace GameIds = DodoFormat::GameIds;
    replaytest::GhostStateSpec state;
    state.positions = drive.ghostPositions;
    std::vector<u8> checkpointTimes;
    const auto word = [&](u32 value) {
        for (u32 shift = 0; shift < 32; shift += 8) {
            checkpointTimes.push_back(static_cast<u8>(value >> shift));
        }
    };
    word(2);
    word(drive.checkpointTimeMs);
    word(0);
    word(drive.raceTimeMs);
    word(0);
    replaytest::GhostSpec ghost;
    ghost.chunks = {
        replaytest::Words({GameIds::Ghost::Chunk(0x0C), 0}),
        replaytest::ValueChunk(GameIds::Ghost::RaceTimeChunk, drive.raceTimeMs),
        replaytest::ValueChunk(GameIds::Ghost::RespawnCountChunk, 0),
        replaytest::SkippableChunk(GameIds::Ghost::Chunk(0x0B), std::move(checkpointTimes)),
        replaytest::VehicleChunk({CarOfModel(car).vehicle, CarOfModel(car).pack, MapAuthor}),
        replaytest::StateChunk(state),
        replaytest::InputChunk(drive.inputs),
    };
    return ghost;
}

// The recorded inputs of both drives: the race start, the drive's own
// events, the finish line at its race time.
replaytest::InputChunkSpec RecordedInputs(std::vector<std::string> actionNames,
                                          std::vector<replaytest::InputEventSpec> drive, u32 raceTimeMs)
{
    replaytest::InputChunkSpec inputs;
    inputs.durationMs = raceTimeMs;
    inputs.firstHeaderWord = 0x11;
    inputs.secondHeaderWord = 0x22;
    inputs.validationSeed = SyntheticDriveValidationSeed;
    actionNames.insert(actionNames.begin(), "_FakeIsRaceRunning");
    actionNames.push_back("_FakeFinishLine");
    const auto finishLine = static_cast<u8>(actionNames.size() - 1);
    inputs.actionNames = std::move(actionNames);
    inputs.events = {{SyntheticDriveRaceStartMs, 0, replaytest::SwitchData(true)}};
    for (replaytest::InputEventSpec& event : drive) {
        ++event.nameIndex;
        inputs.events.push_back(event);
    }
    inputs.events.push_back({SyntheticDriveRaceStartMs + raceTimeMs, finishLine, replaytest::SwitchData(true)});
    return inputs;
}

}  // namespace synthetic_installed_game_detail

std::string EnvironmentBlockInfoPath(const std::string& blockInfo)
{
    return synthetic_installed_game_detail::ConstructionBlockPath(blockInfo);
}

std::string EnvironmentSolidPath(const std::string& fileName)
{
    return synthetic_installed_game_detail::SolidPackName(fileName);
}

SyntheticMap RoadField(u32 blockCount, u32 side)
{
    SyntheticMap map;
    map.size = side == 0 ? GmNat3{256, 16, 256} : GmNat3{side, 16, side};
    for (u32 i = 0; i < blockCount; ++i) {
        const char* name = i == 0 ? StartBlock : RoadBlock;
        const GmNat3 coord = side == 0 ? GmNat3{0, GroundLayer, 0}
                                       : GmNat3{i % side, GroundLayer + i / (side * side), (i / side) % side};
        map.blocks.push_back({name, coord});
    }
    return map;
}

SyntheticMap RoadFieldPastTheMap(u32 blockCount, u32 side)
{
    SyntheticMap map = RoadField(blockCount, side);
    map.size = GmNat3{8, 16, 8};
    return map;
}

SyntheticMap StartLineField(u32 blockCount, u32 side)
{
    SyntheticMap map = RoadField(blockCount, side);
    for (PlacedBlock& block : map.blocks) {
        block.blockInfo = StartBlock;
    }
    return map;
}

SyntheticMap SmallCircuit()
{
    SyntheticMap map;
    const char* line[] = {StartBlock, RoadBlock, RoadBlock, CheckpointBlock, RoadBlock, FinishBlock};
    for (u32 i = 0; i < std::size(line); ++i) {
        map.blocks.push_back({line[i], GmNat3{3, GroundLayer, 1 + i}});
    }
    return map;
}

void GiveCircuitBaseTheCarsPriority(testpack::PackWriter& pack)
{
    // The dynamic type sits in bits 11 and 12 of the first item word.
    namespace d = synthetic_installed_game_detail;
    constexpr u32 normalPriority = 2u << 11;
    pack.RemoveFile(d::ConstructionBlockPath(CircuitBaseBlock));
    d::AddCircuitBase(pack, d::CircuitBaseItemWord0 | normalPriority);
    // Bodies of one priority share a correction by their solids' masses.
    solidtest::SolidParameters heavy;
    heavy.mass = CircuitBaseGroundMass;
    const std::string ground = d::SolidPackName("BaseGround.Solid.Gbx");
    pack.RemoveFile(ground);
    solidtest::AddStaticSolidFile(
        pack, ground,
        solidtest::SolidFileOfTrees(d::MeshTree(solidtest::FlatSquareMesh(512.0f, 512.0f, 512.0f, 0.0f),
                                                GroundSurfaceMaterial, d::GroundLook),
                                    heavy));
}

std::function<void(testpack::PackWriter&)> RoadsWithStaticPrimitive(u32 shapeKind)
{
    return [shapeKind](testpack::PackWriter& pack) {
        namespace d = synthetic_installed_game_detail;
        const solidtest::MeshArrays square = solidtest::FlatSquareMesh(16.0f, 16.0f, 16.0f, 0.0f);
        solidtest::SolidTree root;
        root.visual = solidtest::VisualOfMesh(square, d::RoadLook.colour, d::RoadLook.visualSurfaceMaterial);
        solidtest::GeometryShape mesh;
        mesh.kind = solidtest::MeshShape;
        mesh.mesh = square;
        root.shape = mesh;
        root.surfaceMaterialId = RoadSurfaceMaterial;
        solidtest::SolidTree primitive;
        primitive.location = solidtest::TranslationLocation(16.0f, StaticPrimitiveHeight, 16.0f);
        primitive.shape = solidtest::BoundedShape(shapeKind, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        primitive.surfaceMaterialId = RoadSurfaceMaterial;
        root.children.push_back(std::move(primitive));
        const std::string solid = d::SolidPackName(std::string(RoadBlock) + ".Solid.Gbx");
        pack.RemoveFile(solid);
        solidtest::AddStaticSolidFile(pack, solid, solidtest::SolidFileOfTrees(root));
    };
}

SyntheticMap PoolCircuit()
{
    SyntheticMap map = SmallCircuit();
    map.blocks.push_back({PoolZone, GmNat3{3, DefaultZoneHeight, 3}});
    return map;
}

SyntheticMap TurningCircuit()
{
    SyntheticMap map;
    constexpr u32 y = GroundLayer;
    map.blocks = {
        {StartBlock, GmNat3{1, y, 1}, ECardinalDir::North},     {RoadBlock, GmNat3{1, y, 2}, ECardinalDir::North},
        {TurnBlock, GmNat3{1, y, 3}, ECardinalDir::North},      {RoadBlock, GmNat3{2, y, 3}, ECardinalDir::East},
        {CheckpointBlock, GmNat3{3, y, 3}, ECardinalDir::East}, {TurnBlock, GmNat3{4, y, 3}, ECardinalDir::South},
        {FinishBlock, GmNat3{4, y, 4}, ECardinalDir::North},
    };
    return map;
}

SyntheticInstalledGame::SyntheticInstalledGame()
    : SyntheticInstalledGame(synthetic_installed_game_detail::MakeTemporaryDirectory(), true)
{
}

SyntheticInstalledGame::SyntheticInstalledGame(std::filesystem::path root, bool removeRoot)
    : root_(std::move(root)), packsDirectory_(root_ / "Packs"), removeRoot_(removeRoot)
{
    std::filesystem::create_directories(packsDirectory_);
}

std::unique_ptr<SyntheticInstalledGame> SyntheticInstalledGame::CreateEmpty()
{
    return std::unique_ptr<SyntheticInstalledGame>(new SyntheticInstalledGame());
}

std::unique_ptr<SyntheticInstalledGame> SyntheticInstalledGame::Create()
{
    std::unique_ptr<SyntheticInstalledGame> game(new SyntheticInstalledGame());
    game->AddPackBytes(EnvironmentName, synthetic_installed_game_detail::EnvironmentPack(),
                       synthetic_installed_game_detail::EnvironmentKeySeed);
    game->AddPackBytes(VehiclePackName, synthetic_installed_game_detail::VehiclePack(),
                       synthetic_installed_game_detail::VehicleKeySeed);
    game->AddCarPacks();
    return game;
}

std::unique_ptr<SyntheticInstalledGame> SyntheticInstalledGame::Create(ReplayVehicleHandlingModel vudirizCarModel)
{
    std::unique_ptr<SyntheticInstalledGame> game(new SyntheticInstalledGame());
    game->AddPackBytes(EnvironmentName, synthetic_installed_game_detail::EnvironmentPack({}, vudirizCarModel),
                       synthetic_installed_game_detail::EnvironmentKeySeed);
    game->AddPackBytes(VehiclePackName, synthetic_installed_game_detail::VehiclePack(),
                       synthetic_installed_game_detail::VehicleKeySeed);
    game->AddCarPacks();
    return game;
}

std::unique_ptr<SyntheticInstalledGame> SyntheticInstalledGame::CreateWithEnvironment(
    const std::function<void(testpack::PackWriter&)>& change)
{
    std::unique_ptr<SyntheticInstalledGame> game(new SyntheticInstalledGame());
    game->AddPackBytes(EnvironmentName, synthetic_installed_game_detail::EnvironmentPack(change),
                       synthetic_installed_game_detail::EnvironmentKeySeed);
    game->AddPackBytes(VehiclePackName, synthetic_installed_game_detail::VehiclePack(),
                       synthetic_installed_game_detail::VehicleKeySeed);
    game->AddCarPacks();
    return game;
}

std::unique_ptr<SyntheticInstalledGame> SyntheticInstalledGame::CreateIn(const std::filesystem::path& directory)
{
    std::unique_ptr<SyntheticInstalledGame> game(new SyntheticInstalledGame(directory, false));
    game->AddPackBytes(EnvironmentName, synthetic_installed_game_detail::EnvironmentPack(),
                       synthetic_installed_game_detail::EnvironmentKeySeed);
    game->AddPackBytes(VehiclePackName, synthetic_installed_game_detail::VehiclePack(),
                       synthetic_installed_game_detail::VehicleKeySeed);
    game->AddCarPacks();
    return game;
}

SyntheticInstalledGame::~SyntheticInstalledGame()
{
    if (removeRoot_) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

void SyntheticInstalledGame::AddPack(const std::string& name, const testpack::PackWriter& pack)
{
    const auto seed = static_cast<u8>(synthetic_installed_game_detail::FirstAddedKeySeed + 23 * packs_.size());
    AddPackBytes(name, pack.Build(testpack::MakePackKey(seed)), seed);
}

void SyntheticInstalledGame::AddCarPacks()
{
    for (std::size_t i = 0; i < HandlingModelCars.size(); ++i) {
        const HandlingModelCar& car = HandlingModelCars[i];
        if (std::string(car.pack) != EnvironmentName) {
            const u8 seed = synthetic_installed_game_detail::CarPackKeySeed(i);
            AddPackBytes(car.pack, synthetic_installed_game_detail::CarPack(car.model, seed), seed);
        }
    }
}

void SyntheticInstalledGame::AddPackBytes(std::string name, std::vector<u8> bytes, u8 keySeed)
{
    std::erase_if(packs_, [&](const Pack& pack) { return pack.name == name; });
    WriteFile(name + ".pak", bytes);
    packs_.push_back({std::move(name), std::move(bytes), keySeed});
    WriteCatalog();
}

void SyntheticInstalledGame::WriteCatalog()
{
    testpack::KeyCatalogWriter catalog;
    for (const Pack& pack : packs_) {
        catalog.AddPack(pack.name, testpack::MakePackKey(pack.keySeed));
    }
    catalogBytes_ = catalog.Build();
    if (!keys_.LoadFromMemory(catalogBytes_.data(), catalogBytes_.size())) {
        throw std::logic_error("the synthetic key catalog does not load");
    }
    WriteFile("packlist.dat", catalogBytes_);
}

void SyntheticInstalledGame::WriteFile(const std::string& fileName, const std::vector<u8>& bytes) const
{
    synthetic_installed_game_detail::WriteBytes(packsDirectory_ / fileName, bytes);
}

std::string SyntheticInstalledGame::PacksDirectoryText() const
{
    const std::u8string text = packsDirectory_.u8string();
    return std::string(text.begin(), text.end());
}

const std::vector<u8>& SyntheticInstalledGame::PackBytes(const char* name) const
{
    static const std::vector<u8> none;
    for (const Pack& pack : packs_) {
        if (pack.name == name) {
            return pack.bytes;
        }
    }
    return none;
}

const std::vector<u8>& SyntheticInstalledGame::EnvironmentPackBytes() const
{
    return PackBytes(EnvironmentName);
}

const std::vector<u8>& SyntheticInstalledGame::VehiclePackBytes() const
{
    return PackBytes(VehiclePackName);
}

std::unique_ptr<DodoFormat::InstalledPackAssetRepository> SyntheticInstalledGame::OpenEnvironment() const
{
    const std::vector<u8>& bytes = EnvironmentPackBytes();
    return std::make_unique<DodoFormat::InstalledPackAssetRepository>(bytes.data(), bytes.size(), keys_,
                                                                      EnvironmentName);
}

std::filesystem::path SyntheticInstalledGame::WriteReplay(const std::string& fileName, const SyntheticMap& map,
                                                         const SyntheticDrive& drive) const
{
    const std::filesystem::path path = root_ / fileName;
    synthetic_installed_game_detail::WriteBytes(path, SyntheticReplayBytes(map, drive));
    return path;
}

std::filesystem::path SyntheticInstalledGame::WriteReplay(const std::string& fileName, const SyntheticMap& map) const
{
    return WriteReplay(fileName, map, StraightDrive());
}

// The recorded drive: accelerate from the race start, nothing else, until
// the finish line.
replaytest::InputChunkSpec SyntheticDriveInputs()
{
    return synthetic_installed_game_detail::RecordedInputs(
        {"Accelerate"}, {{SyntheticDriveRaceStartMs, 0, replaytest::SwitchData(true)}}, SyntheticDriveRaceTimeMs);
}

std::string DriveScript(const std::vector<DriveCommand>& commands)
{
    std::string script;
    for (const DriveCommand& command : commands) {
        std::array<char, 64> line{};
        const unsigned seconds = command.timeMs / 1000;
        const unsigned hundredths = command.timeMs % 1000 / 10;
        switch (command.input) {
        case DriveCommand::Input::Accelerate:
        case DriveCommand::Input::Brake:
            std::snprintf(line.data(), line.size(), "%u.%02u %s %s\n", seconds, hundredths,
                          command.value != 0 ? "press" : "rel",
                          command.input == DriveCommand::Input::Accelerate ? "up" : "down");
            break;
        case DriveCommand::Input::Steer:
            std::snprintf(line.data(), line.size(), "%u.%02u steer %d\n", seconds, hundredths, command.value);
            break;
        }
        script += line.data();
    }
    return script;
}

std::vector<DriveCommand> TurningDriveCommands()
{
    using Input = DriveCommand::Input;
    constexpr s32 steering = 52000;
    return {
        {0, Input::Accelerate, 1},
        // Brake for the first turn, then steer left through it on the throttle.
        {2600, Input::Accelerate, 0},
        {2600, Input::Brake, 1},
        {3200, Input::Brake, 0},
        {3200, Input::Accelerate, 1},
        {3600, Input::Steer, -steering},
        {5750, Input::Steer, 0},
        // Brake again, over the checkpoint, and steer right through the second turn.
        {6600, Input::Accelerate, 0},
        {6600, Input::Brake, 1},
        {7200, Input::Brake, 0},
        {7200, Input::Accelerate, 1},
        {7400, Input::Steer, steering},
        {9300, Input::Steer, 0},
    };
}

SyntheticDrive StraightDrive()
{
    SyntheticDrive drive;
    drive.inputs = SyntheticDriveInputs();
    drive.checkpointTimeMs = SyntheticDriveCheckpointTimeMs;
    drive.raceTimeMs = SyntheticDriveRaceTimeMs;
    constexpr u32 samplePeriodMs = 100;
    for (u32 i = 0; i <= SyntheticDriveRaceTimeMs / samplePeriodMs; ++i) {
        drive.ghostPositions.push_back(GmVec3{112.0f, 65.0f, 48.0f + 4.0f * static_cast<float>(i)});
    }
    return drive;
}

namespace synthetic_installed_game_detail {

// A script's time t lands one tick after the race start.
constexpr u32 ScriptTimeBaseMs = SyntheticDriveRaceStartMs + 10;

// A script's inputs in the order of DriveCommand::Input.
std::vector<replaytest::InputEventSpec> ScriptEvents(const std::vector<DriveCommand>& commands)
{
    std::vector<replaytest::InputEventSpec> events;
    for (const DriveCommand& command : commands) {
        const u32 data = command.input == DriveCommand::Input::Steer ? replaytest::AnalogData(command.value)
                                                                     : replaytest::SwitchData(command.value != 0);
        events.push_back({ScriptTimeBaseMs + command.timeMs, static_cast<u8>(command.input), data});
    }
    return events;
}

}  // namespace synthetic_installed_game_detail

SyntheticDrive ScriptedDrive(const std::vector<DriveCommand>& commands, u32 checkpointTimeMs, u32 raceTimeMs)
{
    SyntheticDrive drive;
    drive.inputs = synthetic_installed_game_detail::RecordedInputs(
        {"Accelerate", "Brake", "Steer"}, synthetic_installed_game_detail::ScriptEvents(commands), raceTimeMs);
    drive.checkpointTimeMs = checkpointTimeMs;
    drive.raceTimeMs = raceTimeMs;
    return drive;
}

SyntheticDrive TurningDrive()
{
    return ScriptedDrive(TurningDriveCommands(), TurningDriveCheckpointTimeMs, TurningDriveRaceTimeMs);
}

SyntheticDrive RespawningDrive()
{
    namespace d = synthetic_installed_game_detail;
    std::vector<replaytest::InputEventSpec> events = d::ScriptEvents(TurningDriveCommands());
    // The respawn key follows the three inputs of DriveCommand::Input.
    constexpr u8 respawn = 3;
    for (const u32 timeMs : {RespawningDriveFirstRespawnMs, RespawningDriveSecondRespawnMs}) {
        events.push_back({d::ScriptTimeBaseMs + timeMs, respawn, replaytest::SwitchData(true)});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const replaytest::InputEventSpec& a, const replaytest::InputEventSpec& b) {
                         return a.timeMs < b.timeMs;
                     });
    SyntheticDrive drive;
    drive.inputs =
        d::RecordedInputs({"Accelerate", "Brake", "Steer", "Respawn"}, std::move(events), TurningDriveRaceTimeMs);
    drive.checkpointTimeMs = TurningDriveCheckpointTimeMs;
    drive.raceTimeMs = TurningDriveRaceTimeMs;
    return drive;
}

replaytest::ChallengeSpec SyntheticChallengeSpec(const SyntheticMap& map, EChallengePlayMode playMode,
                                                 const std::string& decoration)
{
    replaytest::ChallengeSpec challenge = replaytest::StandardChallenge();
    challenge.vehicle = {CarOfModel(map.car).vehicle, CarOfModel(map.car).pack, MapAuthor};
    challenge.map = {"SyntheticMap", EnvironmentName, MapAuthor};
    challenge.mapName = "Synthetic Circuit";
    challenge.decoration = {decoration, EnvironmentName, MapAuthor};
    challenge.metadataChunks = {replaytest::LapsChunk(0, 1), replaytest::PlayModeChunk(static_cast<u32>(playMode))};
    challenge.sizeX = map.size.x;
    challenge.sizeY = map.size.y;
    challenge.sizeZ = map.size.z;
    challenge.blocks.clear();
    for (const PlacedBlock& block : map.blocks) {
        if (block.coord.x > 255 || block.coord.y > 255 || block.coord.z > 255) {
            throw std::logic_error("a map block lies outside what the map file can say");
        }
        // Ground family, variant 0.
        challenge.blocks.push_back({block.blockInfo, static_cast<u8>(block.direction), static_cast<u8>(block.coord.x),
                                    static_cast<u8>(block.coord.y), static_cast<u8>(block.coord.z), 0x1000u});
    }
    return challenge;
}

std::vector<u8> SyntheticReplayBytes(const SyntheticMap& map, const SyntheticDrive& drive)
{
    const replaytest::ChallengeSpec challenge = SyntheticChallengeSpec(map, map.playMode);
    replaytest::GhostListSpec ghosts;
    ghosts.ghosts = {synthetic_installed_game_detail::SyntheticDriveGhost(drive, map.car)};
    replaytest::ReplaySpec replay;
    replay.container = replaytest::ReplayContainer();
    replay.body = {replaytest::MapChunk(replaytest::BuildChallengeFile(challenge)), replaytest::GhostsChunk(ghosts)};
    return replaytest::BuildReplayFile(replay);
}

CMwNodRef<CGameCtnChallenge> BuildSyntheticMap(DodoFormat::InstalledPackAssetRepository& environment,
                                               const std::vector<PlacedBlock>& blocks)
{
    const BlockInfoCatalog* catalog = environment.Catalog();
    if (catalog == nullptr) {
        return {};
    }
    CMwNodRef<CGameCtnChallenge> challenge = MakeMwNod<CGameCtnChallenge>();
    for (const PlacedBlock& placed : blocks) {
        const BlockInfoCatalogEntry* entry = catalog->FindForBlockNames(placed.blockInfo, EnvironmentName);
        CGameCtnBlockInfo* info = entry != nullptr ? environment.BlockInfo(entry->asset) : nullptr;
        if (info == nullptr) {
            return {};
        }
        if (info->identifier.id.Name().empty()) {
            // Named as a map's loading names its block infos, which gives
            // them their race roles.
            info->identifier.id = CMwId::CreateFromLocalName(entry->identifier);
            info->identifier.collection = CMwId::CreateFromLocalName(entry->collection);
            info->OnNodLoaded();
        }
        const BlockPlacementState placement = BlockPlacementState::Create(
            0, std::nullopt, BlockMobilFamily::Ground, true, false, BlockPlacementSource::Primary);
        CGameCtnBlock* block = challenge->AddLoadedBlock(
            MakeMwNod<CGameCtnBlock>(info, placed.coord, placed.direction, placement, nullptr));
        challenge->CreateMobilForBlock(block);
        challenge->AddBlockToAddList(block);
    }
    return challenge;
}

}  // namespace gametest
