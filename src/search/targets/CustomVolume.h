#pragma once

#include "search/settings/SettingsMap.h"
#include "search/evaluation/CarPosition.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quenwick {

enum class CustomVolumePlane : std::uint32_t {
    Xy = 0,
    Xz = 1,
    Yz = 2,
};

struct PlanePoint {
    double u = 0.0;
    double v = 0.0;
};

// A right prism: a simple polygon in one of the three axis planes, extruded
// along the third axis from the origin by `depth`, in the positive direction
// only. Points on the boundary are inside.
struct CustomVolumeSettings {
    CustomVolumePlane plane = CustomVolumePlane::Xz;
    double originX = 0.0;
    double originY = 0.0;
    double originZ = 0.0;
    double depth = 5.0;
    // 3 to 256 points, relative to the origin.
    std::vector<PlanePoint> polygon;

    bool Contains(const WorldPoint& point) const;
    // The first parameter of a segment from outside whose point lies in the
    // prism.
    std::optional<double> EntryParameter(const WorldPoint& from, const WorldPoint& to) const;
};

// "u,v;u,v;...", a ';' after the last point allowed; each coordinate in the
// general form of the standard character conversion, finite, at most 1e7 in
// absolute value; 3 to 256 points.
std::optional<std::vector<PlanePoint>> ParsePolygonText(std::string_view text);

// No degenerate or collinear consecutive edges, no two edges touching or
// crossing, and a non-zero area; tolerances are absolute.
bool IsSimplePolygon(const std::vector<PlanePoint>& points);

std::optional<CustomVolumeSettings> ParseCustomVolumeEntrySettings(const SettingsMap& settings);

}  // namespace quenwick
