#pragma once

#include "viewer/batches/StaticVisualBatch.h"

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Small render scenes written by hand, as the library's session would give them.
namespace quenwick::test::render_scene {

using vantorel::experimental::PhysicsSandboxRenderInstance;
using vantorel::experimental::PhysicsSandboxRenderMaterial;
using vantorel::experimental::PhysicsSandboxRenderMesh;
using vantorel::experimental::PhysicsSandboxRenderScene;
using Purpose = vantorel::experimental::PhysicsSandboxScenePurpose;
using Point = std::array<float, 3>;
using quenwick::viewer::StaticVisualBatch;
using quenwick::viewer::StaticVisualVertex;

// A mesh of these triangles, every vertex facing up, with normals, tangents
// and texture coordinates authored, and its box computed.
PhysicsSandboxRenderMesh TriangleMesh(const std::vector<std::array<Point, 3>>& triangles);
// A flat square of two triangles at height y, from (x0, z0) to (x1, z1).
PhysicsSandboxRenderMesh SquareMesh(float x0, float z0, float x1, float z1, float y = 0.0f);

PhysicsSandboxRenderMaterial Material(std::uint8_t surfaceMaterialId, std::string sourcePath = {});

PhysicsSandboxRenderInstance Instance(std::uint32_t mesh, std::uint32_t material, Purpose purpose = Purpose::PlacedBlock,
                                      std::string blockName = "Block", Point translation = {0.0f, 0.0f, 0.0f});

// The batch's vertices and indices, decoded.
std::vector<StaticVisualVertex> Vertices(const StaticVisualBatch& batch);
std::vector<std::uint32_t> Indices(const StaticVisualBatch& batch);

// The surface ids the classifier reads: asphalt road, grass, metal.
inline constexpr std::uint8_t AsphaltSurface = 16;
inline constexpr std::uint8_t GrassSurface = 2;
inline constexpr std::uint8_t MetalSurface = 4;

}  // namespace quenwick::test::render_scene
