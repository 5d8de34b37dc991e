#pragma once

#include "viewer/geometry/ViewerGeometry.h"
#include "viewer/runs/RaceViewerFrame.h"

#include <QtCore/QByteArray>

namespace quenwick::viewer {

// The half-width of a run tube, from the scene's radius: thin on small maps,
// never thinner than 0.015 nor thicker than 0.15.
float TrajectoryHalfWidth(double sceneRadius);

// A square tube of half-width w along the frames' positions, as run-tube
// coloured triangles; a cube of half-edge w at the first position when the
// car never moves. No frames give empty buffers. Throws std::length_error
// when the tube could not be addressed.
ViewerGeometryBuffers BuildTrajectoryTubeTriangles(const RaceViewerFrames& frames, float halfWidth);

// Line segments (12-byte vertices) along the frames' positions, or a cross of
// half-length e at the first position when the car never moves.
struct TrajectoryLine {
    QByteArray vertices;
    vantorel::Vector3 boundsMin;
    vantorel::Vector3 boundsMax;
};

// Throws std::length_error when the line could not be addressed.
TrajectoryLine BuildTrajectoryLine(const RaceViewerFrames& frames, float markerHalfLength);

}  // namespace quenwick::viewer
