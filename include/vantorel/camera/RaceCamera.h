#pragma once

// The race camera interface: the game's own car cameras for a program that
// displays a car.
#include "vantorel/camera/RaceCameraEnvironment.h"
#include "vantorel/camera/RaceCameraProfile.h"
#include "vantorel/camera/RaceCameraSession.h"
#include "vantorel/camera/RaceCameraValues.h"
