/*
 * Looks up the rendering look of a material class in a fixed table indexed by class id. An id
 * first maps to a row, with ids outside the table's named classes sharing the Unknown row, and the
 * row's plain C strings and numbers are then turned into Qt values. The table is constexpr and
 * never changes, so lookups share no mutable state.
 */
#include "viewer/materials/MaterialClasses.h"

#include <array>

namespace quenwick::viewer {

namespace material_classes_detail {

// Holds only literal types so that the table can be constexpr; QString and QColor are built on
// each lookup instead.
struct ClassRow {
    const char* displayName;
    const char* debugColor;
    const char* textureFile;
    float roughness;
    float metalness;
    float projectionScale;
    float emissive;
    bool vertexColors;
};

// Row n is the look of class id n, so the order must follow MaterialClassId. A row beyond
// MaterialClassCount fails to compile, but a missing one leaves a zeroed row with null strings at
// the end.
constexpr std::array<ClassRow, MaterialClassCount> Rows{{
    {"Asphalt", "#343434", "asphalt_base.png", 0.88f, 0.0f, 0.25f, 0.0f, false},
    {"Concrete", "#d8d8d8", "concrete_base.png", 0.82f, 0.0f, 0.25f, 0.0f, false},
    {"Dirt", "#9c5b22", "dirt_base.png", 0.94f, 0.0f, 0.25f, 0.0f, false},
    {"Grass", "#40d153", "grass_base.png", 0.9f, 0.0f, 0.25f, 0.0f, false},
    {"Metal", "#8ea6ff", "metal_base.png", 0.34f, 0.82f, 0.0f, 0.0f, true},
    {"Painted metal", "#ff536e", "painted_metal_base.png", 0.42f, 0.58f, 0.0f, 0.0f, true},
    {"Plastic", "#ffb347", "plastic_base.png", 0.46f, 0.0f, 0.0f, 0.0f, true},
    {"Rubber", "#7f50a8", "rubber_base.png", 0.96f, 0.0f, 0.0f, 0.0f, true},
    {"Glass", "#55dff5", "glass_base.png", 0.12f, 0.05f, 0.0f, 0.0f, true},
    {"Signage", "#ffe347", "signage_base.png", 0.48f, 0.0f, 0.0f, 0.0f, true},
    {"Emissive", "#ff4fd2", "emissive_base.png", 0.28f, 0.0f, 0.0f, 0.7f, true},
    {"Turbo", "#00fff0", "turbo_base.png", 0.3f, 0.18f, 0.0f, 0.55f, true},
    {"Checkpoint", "#168bd2", "checkpoint_base.png", 0.4f, 0.08f, 0.0f, 0.22f, true},
    {"Start / finish", "#f3f4ef", "start_finish_base.png", 0.52f, 0.05f, 0.0f, 0.0f, true},
    {"Water", "#267cff", "water_base.png", 0.18f, 0.0f, 0.0f, 0.0f, true},
    {"Neutral", "#9ca3a0", "neutral_base.png", 0.72f, 0.0f, 0.0f, 0.0f, false},
    {"Unknown", "#ff38df", "unknown_base.png", 0.7f, 0.0f, 0.0f, 0.0f, true},
}};

}  // namespace material_classes_detail

MaterialClassInfo materialClassInfo(std::int32_t id)
{
    // Both -1 and 99 become 16, which keeps the index inside the table. The returned id is this
    // mapped one, not the id asked for.
    const std::int32_t known = id >= 0 && id < UnknownMaterialClass ? id : UnknownMaterialClass;
    const material_classes_detail::ClassRow& row = material_classes_detail::Rows[static_cast<std::size_t>(known)];
    MaterialClassInfo info;
    info.id = known;
    info.displayName = QString::fromLatin1(row.displayName);
    info.debugColor = QColor(QString::fromLatin1(row.debugColor));
    info.baseTexture = QStringLiteral("qrc:/materials/") + QString::fromLatin1(row.textureFile);
    info.roughness = row.roughness;
    info.metalness = row.metalness;
    info.textureProjectionScale = row.projectionScale;
    info.emissiveStrength = row.emissive;
    info.vertexColors = row.vertexColors;
    return info;
}

QString materialClassName(std::int32_t id)
{
    return materialClassInfo(id).displayName;
}

}  // namespace quenwick::viewer
