#pragma once

#include "engine/core/Types.h"
#include "format/archive/ids/GameIds.h"
#include "format/archive/ids/MwIds.h"
#include "format/archive/ids/PlugIds.h"
#include "format/archive/ids/SceneIds.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

class CPlugFilePack;

namespace DodoFormat {

// One archive node of the vehicle: its name as the referencing archive writes
// it, the full path of its file in the pack and the class found there.
struct InstalledVehicleAssetNode {
    std::string identifier;
    std::string path;
    u32 classId = 0;

    bool IsResolved() const { return !path.empty(); }
};

// The vehicle's archive nodes found in a pack, in a fixed order of classes:
// the vehicle itself, initial parameters, solid, tuning set, contact
// materials, wheel contact settings, and two image nodes.
class InstalledVehicleAssetGraph {
public:
    static constexpr std::size_t NodeCount = 8;
    static constexpr std::array<u32, NodeCount> ExpectedClassIds = {
        GameIds::VehicleItem::ClassId,
        SceneIds::VehicleInitialParameters::ClassId,
        PlugIds::Solid::ClassId,
        SceneIds::TuningSet::ClassId,
        MwIds::MaterialSet::ClassId,
        SceneIds::WheelSettings::ClassId,
        PlugIds::Bitmap::ClassId,
        PlugIds::FakeContactTexture::ClassId,
    };

    // Starts from the pack's first file of the vehicle class and follows the
    // external references of the archives it reaches. None when a node stays
    // unresolved, when memory runs out, or when the graph is not valid.
    static std::optional<InstalledVehicleAssetGraph> ResolveFromPack(const CPlugFilePack& pack);

    static bool IsValid(const InstalledVehicleAssetGraph& graph) { return graph.IsValid(); }
    bool IsValid() const;

    // The slot of the class, or null for a class that is not part of the graph.
    const InstalledVehicleAssetNode* FindNode(u32 classId) const;
    const InstalledVehicleAssetNode& Node(std::size_t index) const { return nodes_.at(index); }
    InstalledVehicleAssetNode& Node(std::size_t index) { return nodes_.at(index); }

private:
    std::array<InstalledVehicleAssetNode, NodeCount> nodes_;
};

}  // namespace DodoFormat
