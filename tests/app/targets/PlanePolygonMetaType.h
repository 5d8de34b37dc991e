#pragma once

// The custom-volume tests' data rows hold polygons; the type is declared to
// Qt once for all of them, since a unity batch may hold several such files.

#include "search/targets/CustomVolume.h"

#include <QtCore/QMetaType>

#include <vector>

Q_DECLARE_METATYPE(std::vector<quenwick::PlanePoint>)
