#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>

namespace quenwick::viewer {

// The look every static mesh of a map gets: one of seventeen classes, by id.
enum MaterialClassId : std::int32_t {
    AsphaltMaterialClass = 0,
    ConcreteMaterialClass = 1,
    DirtMaterialClass = 2,
    GrassMaterialClass = 3,
    MetalMaterialClass = 4,
    PaintedMetalMaterialClass = 5,
    PlasticMaterialClass = 6,
    RubberMaterialClass = 7,
    GlassMaterialClass = 8,
    SignageMaterialClass = 9,
    EmissiveMaterialClass = 10,
    TurboMaterialClass = 11,
    CheckpointMaterialClass = 12,
    StartFinishMaterialClass = 13,
    WaterMaterialClass = 14,
    NeutralMaterialClass = 15,
    UnknownMaterialClass = 16,
};

inline constexpr std::int32_t MaterialClassCount = 17;

struct MaterialClassInfo {
    std::int32_t id = UnknownMaterialClass;
    QString displayName;
    QColor debugColor;
    // "qrc:/materials/" and the texture's file name.
    QString baseTexture;
    float roughness = 0.7f;
    float metalness = 0.0f;
    // Above 0: texture coordinates are world positions projected on the
    // dominant plane at this scale.
    float textureProjectionScale = 0.0f;
    float emissiveStrength = 0.0f;
    bool vertexColors = true;
};

// Ids outside 0 to 15 give the Unknown class (id 16).
MaterialClassInfo materialClassInfo(std::int32_t id);
QString materialClassName(std::int32_t id);

}  // namespace quenwick::viewer
