#pragma once

#include "engine/core/Types.h"

#include <array>
#include <vector>

// The settings of the three race cameras, as their files store them.
namespace vantorel::camera::detail {

struct CurveKey {
    float position = 0.0f;
    float value = 0.0f;

    friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

// The parameters of one SmoothReal2.
struct SmoothRealConfig {
    float delta = 0.0f;
    u32 riseTimeMs = 1000;
    u32 fallTimeMs = 1000;

    friend bool operator==(const SmoothRealConfig&, const SmoothRealConfig&) = default;
};

// Shared by every profile; each uses part of it.
struct CameraCommonConfig {
    std::array<float, 3> followedOffset = {0.0f, 0.0f, 0.0f};
    float maximumFollowSpeed = 30.0f;
    // Race, Race2: height of the reference point above the car.
    float height = 3.0f;
    // Race, Race2: the band of horizontal camera distances.
    float minimumDistance = 4.0f;
    float maximumDistance = 5.0f;
    // Degrees, while running and before the first frame.
    float baseFieldOfView = 75.0f;
    float initialFieldOfView = 75.0f;
    // Lens values 2 and 3 (Race3 puts its distance in value 2); not stored
    // in the files.
    float lensParameter1 = 30.0f;
    float lensParameter2 = 3.0f;
    // How far up the look target sits: 1 is at the reference height.
    float lookFactor = 1.0f;
    // Race: follow world +Z instead of the car's heading.
    bool ignoreTargetRotation = false;

    friend bool operator==(const CameraCommonConfig&, const CameraCommonConfig&) = default;
};

// Fields said to be carried are read from the file and kept, never used.
struct RaceConfig {
    CameraCommonConfig common;
    // From coneMaximumSpeed on, the camera stays within coneAperture * pi
    // radians of straight behind the car; below coneMinimumSpeed it is free.
    float coneAperture = 1.0f;
    float coneMinimumSpeed = 20.0f;
    float coneMaximumSpeed = 60.0f;
    bool useSpeedDirection = false;  // carried
    float cameraHeight = 3.0f;       // carried
    float cameraDistance = 9.0f;     // carried
    float targetDistance = 0.0f;     // carried
    float cameraAlignment = 4.0f;    // carried
    bool segmentCast = true;         // carried
    float segmentCastMinimumDistance = 8.5f;                        // carried
    float segmentCastLength = 10.0f;                                // carried
    std::array<float, 3> segmentCastDirection = {0.0f, 0.0f, 0.0f};  // carried

    friend bool operator==(const RaceConfig&, const RaceConfig&) = default;
};

// The smoothers of Race2, by their index in the file.
enum class Race2Smoother : u32 {
    GasDistance = 0,
    BrakeDistance,
    SteerDistance,
    TurboFieldOfView,
    TurboDistance,
    GearDistance,
    BurningLook,
    BurningDistance,
    FlyingDistance,
    FlyingHeight,
    FlyingLook,
    LeftRoll,
    RightRoll,
    LeftYaw,
    RightYaw,
};
inline constexpr u32 Race2SmootherCount = 15;

struct Race2Config {
    CameraCommonConfig common;
    std::array<SmoothRealConfig, Race2SmootherCount> smoothers;
    // Largest change per second of the raw flying look value.
    float flyingLookRate = 0.2f;
    float loadedAuxiliaryRate = 20.0f;  // carried
    // How long every wheel must be without contact before the car is airborne.
    u32 airborneValidationMs = 200;
    // Airborne time after which the flying look curve and height apply.
    u32 flyingCameraMoveDelayMs = 1000;
    u32 flyingModeDelayMs = 1000;  // carried
    u32 steeringYawTriggerMs = 200;
    u32 steeringRollTriggerMs = 300;
    // Time without steering after which the steering duration is forgotten.
    u32 steeringInactiveResetMs = 150;
    // Smallest forward speed for roll and yaw; not stored in the files.
    float orientationMinimumSpeed = 20.0f;
    // Largest change per second of the extra height and field of view.
    float heightRate = 4.0f;
    float fieldOfViewRate = 40.0f;
    // Over the ratio of falling speed to horizontal speed.
    std::vector<CurveKey> flyingLookCurve;
    // Degrees over forward speed.
    std::vector<CurveKey> yawFromSpeedCurve;
    std::vector<CurveKey> rollFromSpeedCurve;
    float distanceSpringStiffness = 10.0f;
    float distanceSpringDamping = 5.0f;
    float lookSpringStiffness = 1.5f;
    float lookSpringDamping = 0.7f;
    // The steering history, the steering distance effect, roll and yaw.
    bool rollFromInput = false;

    const SmoothRealConfig& Smoother(Race2Smoother which) const { return smoothers[static_cast<u32>(which)]; }

    friend bool operator==(const Race2Config&, const Race2Config&) = default;
};

struct Race3Config {
    CameraCommonConfig common;
    // Turn rate of the direction on the ground, per second.
    float directionNormalRate = 5.0f;
    // Camera height above the car in the car's frame; also the look height.
    float up = 2.2f;
    // Horizontal distance behind the car.
    float far = 4.5f;
    u32 airborneValidationMs = 1;
    u32 steeringInactiveResetMs = 150;
    // Steering time while burning after which the burning effects apply.
    u32 burningSteerDelayMs = 2000;
    // Absolute forward speeds below which steering no longer widens the
    // camera, and the low-speed flight view may apply.
    float lowSpeedThreshold = 30.0f;
    float veryLowSpeedThreshold = 10.0f;
    // Half turn to the front while reversing (value * pi radians).
    SmoothRealConfig reverse;
    SmoothRealConfig lowSpeedFlightTarget;
    // Both run on the full configured time.
    SmoothRealConfig flyingDirectionBlend;
    SmoothRealConfig flyingUpBlend;
    float directionFlyingRate = 3.0f;
    SmoothRealConfig flyingSpeedEffect;
    float upNormalRate = 4.0f;
    float upFlyingRate = 1.0f;
    SmoothRealConfig flyingUpSpeedEffect;
    SmoothRealConfig flyingLook;
    float flyingLookRate = 0.2f;
    SmoothRealConfig flyingRadius;
    float constantFlyingLookDownFactor = 0.3f;
    float flyingDownSpringStiffness = 1.5f;
    float flyingDownSpringDamping = 0.7f;
    float radiusSpringStiffness = 10.0f;
    float radiusSpringDamping = 5.0f;
    SmoothRealConfig gasFar;
    SmoothRealConfig brakeFar;
    SmoothRealConfig steerFar;
    SmoothRealConfig turboFieldOfView;
    SmoothRealConfig turboFar;
    SmoothRealConfig gearFar;
    SmoothRealConfig burningLook;
    SmoothRealConfig burningRadius;
    // Multiplier of the ground turn rates over forward speed.
    std::vector<CurveKey> speedModulationCurve;
    // Over the ratio of falling speed to horizontal speed.
    std::vector<CurveKey> flyingLookCurve;
    std::vector<CurveKey> flyingDownCurve;
    // Clearance kept above the ground under the camera.
    float collisionRadius = 2.0f;

    friend bool operator==(const Race3Config&, const Race3Config&) = default;
};

}  // namespace vantorel::camera::detail
