#pragma once

class CSceneVehicleCar;
class CSceneVehicleStruct;
struct VehicleInitialParameters;
struct VehicleWheelSetDefinition;

// The car's speed cap, reverse threshold and water box.
void InstallReplayVehicleInitialParameters(const VehicleInitialParameters& parameters, CSceneVehicleCar& car);

// Always the four official wheels, whatever the car had before: each at rest
// on its rest pose, its current surface point lowered by the rest absorb.
void InstallReplayVehicleWheels(const VehicleWheelSetDefinition& definition, CSceneVehicleCar& car,
                                CSceneVehicleStruct& vehicleStruct);
