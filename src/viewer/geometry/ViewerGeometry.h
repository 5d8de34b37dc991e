#pragma once

#include "vantorel/experimental/PhysicsSandboxScene.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <vector>

namespace quenwick::viewer {

using ViewerTriangle = vantorel::experimental::PhysicsSandboxCollisionTriangle;
using ViewerTriangles = std::vector<ViewerTriangle>;

// Flat-coloured triangles (28-byte vertices: position, then RGBA) and their
// edges as lines (12-byte vertices), with the box of every vertex.
struct ViewerGeometryBuffers {
    QByteArray filledVertices;
    QByteArray wireVertices;
    vantorel::Vector3 boundsMin;
    vantorel::Vector3 boundsMax;
};

// The track palette; 0 to 5 are the car colours, 2 also the run tubes.
inline constexpr std::uint32_t TrackPalette = 0xffffffffu;

// Every face is coloured by its unit normal through the palette. Throws
// std::runtime_error when the buffers could not be addressed.
ViewerGeometryBuffers BuildViewerGeometry(const ViewerTriangles& triangles, std::uint32_t palette);

}  // namespace quenwick::viewer
