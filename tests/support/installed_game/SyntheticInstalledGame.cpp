#include "support/installed_game/SyntheticInstalledGame.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "format/pack/PackHashedFileName.h"
#include "format/pack/installed/InstalledPackAssetRepository.h"
#include "support/assets/CollectionFiles.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/PackWriter.h"
#include "support/static_solid/SolidTreeFiles.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace gametest {

namespace {

constexpr u8 EnvironmentKeySeed = 31;
constexpr u8 VehicleKeySeed = 47;

std::string SolidPackName(const std::string& fileName)
{
    const std::string path = std::string(EnvironmentName) + "\\Media\\Solid\\" + fileName;
    std::array<char, 256> hashed{};
    if (!DodoFormat::HashedSolidPackFileName(path.c_str(), hashed.data(), hashed.size())) {
        throw std::logic_error("solid name does not hash");
    }
    return hashed.data();
}

solidtest::StaticSolidFile SquareSolid(float halfSize, float height, u16 surfaceMaterial)
{
    solidtest::SolidTree root;
    solidtest::GeometryShape shape;
    shape.kind = solidtest::MeshShape;
    shape.mesh = solidtest::FlatSquareMesh(halfSize, halfSize, halfSize, height);
    root.shape = shape;
    root.surfaceMaterialId = surfaceMaterial;
    return solidtest::SolidFileOfTrees(root);
}

// The car's body ellipsoid above four wheel spheres of radius 0.4.
solidtest::StaticSolidFile CarSolid()
{
    using solidtest::BoundedShape;
    solidtest::SolidTree root;
    solidtest::SolidTree body;
    body.name = "BodySurf";
    body.location = solidtest::TranslationLocation(0.0f, 0.6f, 0.0f);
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

std::array<float, 24> GroundSpawnAt(float height)
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, height, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
}

void AddBlockInfo(testpack::PackWriter& pack, const blockinfotest::BlockInfoFileSpec& spec)
{
    testpack::PackFileOptions options;
    options.classId = spec.classId;
    pack.AddFile(std::string(EnvironmentName) + "\\ConstructionBlockInfo\\" + spec.identifier + ".TMEDClassic.Gbx",
                 blockinfotest::BlockInfoFile(spec), options);
}

std::vector<u8> EnvironmentPack()
{
    testpack::PackWriter pack;
    testpack::PackFileOptions collection;
    collection.classId = 0x03033000u;
    pack.AddFile(collectiontest::CollectionPath, collectiontest::CollectionFile({}), collection);

    for (const char* block : {RoadBlock, StartBlock, FinishBlock}) {
        const std::string solid = std::string(block) + ".Solid.Gbx";
        blockinfotest::BlockInfoFileSpec spec;
        spec.identifier = block;
        spec.collection = EnvironmentName;
        spec.solids = {solid};
        if (std::string(block) == StartBlock) {
            spec.spawns = GroundSpawnAt(1.0f);
        }
        AddBlockInfo(pack, spec);
        solidtest::AddStaticSolidFile(pack, SolidPackName(solid), SquareSolid(16.0f, 0.0f, RoadSurfaceMaterial));
    }

    blockinfotest::BlockInfoFileSpec base;
    base.identifier = CircuitBaseBlock;
    base.collection = EnvironmentName;
    base.solids = {"BaseGround.Solid.Gbx", "BaseStands.Solid.Gbx"};
    base.useFile = 1;
    base.spawns = GroundSpawnAt(CircuitBaseGroundHeight);
    AddBlockInfo(pack, base);
    solidtest::AddStaticSolidFile(pack, SolidPackName("BaseGround.Solid.Gbx"),
                                  SquareSolid(512.0f, 0.0f, GroundSurfaceMaterial));
    solidtest::AddStaticSolidFile(pack, SolidPackName("BaseStands.Solid.Gbx"),
                                  SquareSolid(8.0f, 12.0f, RoadSurfaceMaterial));

    // An environment pack carries its own car, which is where a route finds it.
    vehicletest::VehiclePackContent car;
    car.solid = CarSolid();
    vehicletest::AddVehicleFiles(pack, car);
    return pack.Build(testpack::MakePackKey(EnvironmentKeySeed));
}

std::vector<u8> VehiclePack()
{
    testpack::PackWriter pack;
    vehicletest::VehiclePackContent content;
    content.solid = CarSolid();
    vehicletest::AddVehicleFiles(pack, content);
    return pack.Build(testpack::MakePackKey(VehicleKeySeed));
}

void WriteFile(const std::filesystem::path& path, const std::vector<u8>& bytes)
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

}  // namespace

std::unique_ptr<SyntheticInstalledGame> SyntheticInstalledGame::Create()
{
    std::unique_ptr<SyntheticInstalledGame> game(new SyntheticInstalledGame());
    testpack::KeyCatalogWriter catalog;
    catalog.AddPack(EnvironmentName, testpack::MakePackKey(EnvironmentKeySeed));
    catalog.AddPack(VehiclePackName, testpack::MakePackKey(VehicleKeySeed));
    game->catalogBytes_ = catalog.Build();
    if (!game->keys_.LoadFromMemory(game->catalogBytes_.data(), game->catalogBytes_.size())) {
        throw std::logic_error("the synthetic key catalog does not load");
    }
    game->environmentPack_ = EnvironmentPack();
    game->vehiclePack_ = VehiclePack();

    game->root_ = MakeTemporaryDirectory();
    game->packsDirectory_ = game->root_ / "Packs";
    std::filesystem::create_directory(game->packsDirectory_);
    WriteFile(game->packsDirectory_ / "packlist.dat", game->catalogBytes_);
    WriteFile(game->packsDirectory_ / (std::string(EnvironmentName) + ".pak"), game->environmentPack_);
    WriteFile(game->packsDirectory_ / (std::string(VehiclePackName) + ".pak"), game->vehiclePack_);
    return game;
}

SyntheticInstalledGame::~SyntheticInstalledGame()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::unique_ptr<DodoFormat::InstalledPackAssetRepository> SyntheticInstalledGame::OpenEnvironment() const
{
    return std::make_unique<DodoFormat::InstalledPackAssetRepository>(environmentPack_.data(), environmentPack_.size(),
                                                                      keys_, EnvironmentName);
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
