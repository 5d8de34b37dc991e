/*
 * Decides which surroundings of a scene belong to the background layer. A first pass boxes each
 * instance in world space and unites those that are not surroundings into a foreground box. A
 * second gathers the surroundings into groups by purpose and provenance, and a third moves a whole
 * group to the background, with its shadows off, if its united box encloses the foreground and is
 * far larger. Instances that are hidden or not at detail level 0 take no part and keep the layer
 * they came with.
 */
#include "simulation/runtime/render_scene/StaticRenderScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace static_render_layers_detail {

using namespace vantorel::experimental;

// Has no empty state: a box starts from a first point or box, and "nothing yet" is held as an
// empty optional around it.
struct Bounds {
    vantorel::Vector3 min;
    vantorel::Vector3 max;

    void Fold(const vantorel::Vector3& point)
    {
        min = {std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z)};
        max = {std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z)};
    }
    void Fold(const Bounds& other)
    {
        Fold(other.min);
        Fold(other.max);
    }
    std::array<float, 3> Extents() const { return {max.x - min.x, max.y - min.y, max.z - min.z}; }
};

std::optional<Bounds> Unite(const std::optional<Bounds>& into, const Bounds& bounds)
{
    if (!into) {
        return bounds;
    }
    Bounds united = *into;
    united.Fold(bounds);
    return united;
}

// The world box of the mesh's local box; none for an instance without a mesh.
std::optional<Bounds> InstanceBounds(
    const PhysicsSandboxRenderScene& scene, const PhysicsSandboxRenderInstance& instance)
{
    if (instance.meshIndex >= scene.meshes.size()) {
        return std::nullopt;
    }
    const PhysicsSandboxRenderMesh& mesh = scene.meshes[instance.meshIndex];
    const PhysicsSandboxTransform& t = instance.worldTransform;
    std::optional<Bounds> bounds;
    // A rotation can make any of the eight corners the extreme one, so all are folded in. The bits
    // of k pick the sides: k = 5 takes maximum x, minimum y and maximum z.
    for (u32 k = 0; k < 8; ++k) {
        const float x = (k & 1u) != 0 ? mesh.boundsMax.x : mesh.boundsMin.x;
        const float y = (k & 2u) != 0 ? mesh.boundsMax.y : mesh.boundsMin.y;
        const float z = (k & 4u) != 0 ? mesh.boundsMax.z : mesh.boundsMin.z;
        const vantorel::Vector3 corner{t.translation.x + t.basisX.x * x + t.basisY.x * y + t.basisZ.x * z,
            t.translation.y + t.basisX.y * x + t.basisY.y * y + t.basisZ.y * z,
            t.translation.z + t.basisX.z * x + t.basisY.z * y + t.basisZ.z * z};
        bounds = Unite(bounds, Bounds{corner, corner});
    }
    return bounds;
}

bool IsSurrounding(PhysicsSandboxScenePurpose purpose)
{
    return purpose == PhysicsSandboxScenePurpose::Environment || purpose == PhysicsSandboxScenePurpose::Decoration;
}

using GroupKey = std::tuple<std::uint32_t, std::string, std::string, std::string, std::optional<std::uint64_t>>;

// Instances with equal keys, judged as one. Six flat walls round a map would each fail the size
// test below, while their united box can pass it.
struct Group {
    Bounds bounds;
    std::vector<std::size_t> instances;
};

}  // namespace static_render_layers_detail

void ClassifyPhysicsSandboxRenderLayers(vantorel::experimental::PhysicsSandboxRenderScene& scene)
{
    using namespace static_render_layers_detail;
    // Runs parallel to scene.instances, with an empty entry where there is no mesh, so that index
    // i means the same instance in both.
    std::vector<std::optional<Bounds>> bounds;
    bounds.reserve(scene.instances.size());
    std::optional<Bounds> foreground;
    for (const PhysicsSandboxRenderInstance& instance : scene.instances) {
        bounds.push_back(InstanceBounds(scene, instance));
        if (bounds.back() && instance.visible && instance.lodLevel == 0 && !IsSurrounding(instance.purpose)) {
            foreground = Unite(foreground, *bounds.back());
        }
    }
    if (!foreground) {
        return;
    }

    std::map<GroupKey, Group> groups;
    for (std::size_t i = 0; i < scene.instances.size(); ++i) {
        const PhysicsSandboxRenderInstance& instance = scene.instances[i];
        if (!bounds[i] || !instance.visible || instance.lodLevel != 0 || !IsSurrounding(instance.purpose)) {
            continue;
        }
        const PhysicsSandboxRenderProvenance& from = instance.provenance;
        const GroupKey key{static_cast<std::uint32_t>(instance.purpose), from.blockName, from.descriptorPath,
            from.sceneObjectId, from.placementIdentity};
        // The first member seeds the box, so only later ones need folding in.
        auto [entry, added] = groups.try_emplace(key, Group{*bounds[i], {}});
        if (!added) {
            entry->second.bounds.Fold(*bounds[i]);
        }
        entry->second.instances.push_back(i);
    }

    const std::array<float, 3> extents = foreground->Extents();
    const float span = *std::max_element(extents.begin(), extents.end());
    // Written as a negated comparison so that NaN is refused too; without a positive finite span
    // the thresholds below would mean nothing.
    if (!(span > 0.0f) || !std::isfinite(span)) {
        return;
    }
    // With a span of 100, a group's box may fall short of the foreground by 1 on each side and
    // still count as enclosing it.
    const float tolerance = span * 0.01f;
    for (const auto& [key, group] : groups) {
        const Bounds& box = group.bounds;
        const bool encloses = box.min.x <= foreground->min.x + tolerance &&
            box.min.y <= foreground->min.y + tolerance && box.min.z <= foreground->min.z + tolerance &&
            box.max.x >= foreground->max.x - tolerance && box.max.y >= foreground->max.y - tolerance &&
            box.max.z >= foreground->max.z - tolerance;
        const std::array<float, 3> size = box.Extents();
        // With a span of 100, the longest side must reach 400 and the shortest 200, so a wide but
        // flat slab keeps its layer.
        const bool farLarger = *std::max_element(size.begin(), size.end()) >= span * 4.0f &&
            *std::min_element(size.begin(), size.end()) >= span * 4.0f * 0.5f;
        if (!encloses || !farLarger) {
            continue;
        }
        for (const std::size_t i : group.instances) {
            scene.instances[i].renderLayer = PhysicsSandboxRenderLayer::Background;
            scene.instances[i].castsShadows = false;
        }
    }
}
