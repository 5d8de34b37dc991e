#pragma once

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quenwick::viewer {

// What the classifier knows of the placed object besides its material.
struct MaterialClassObject {
    std::string blockName;
    std::string descriptorPath;
    std::string sceneObjectId;
    // Large, flat, upward ground of a placed block or clip.
    bool groundLike = false;
};

// The class id (0 to 16) of one mesh instance: the surface, the block's
// name and the material's paths and bitmaps decide, in that order.
std::int32_t classifyMaterial(const vantorel::experimental::PhysicsSandboxRenderMaterial& material,
                              const MaterialClassObject& object);

// The class of the first keyword group found in an already normalised text.
std::int32_t classifyMaterialText(std::string_view text);

// Lower case, with every "replacement" turned into one space so that the
// word cannot match keywords such as "cement".
std::string normalizeClassifierText(std::string text);

bool containsAnyKeyword(std::string_view text, std::initializer_list<std::string_view> keywords);

}  // namespace quenwick::viewer
