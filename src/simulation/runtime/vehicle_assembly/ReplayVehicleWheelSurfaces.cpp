/*
 * Keeps one binding per wheel, holding a local tree and a flag that says whether the car has moved
 * that wheel's surface. A wheel starts on its local tree through BeginWheelFromReplayState, and
 * BindCollisionShapes can then move it to a shape of the collision model, with the local tree kept
 * at the same pose. The car's surface updates set the flags until WantsWheelSurfaceUpdates finds
 * none left to set. A runtime clone carries the flags alone, so the trees are placed again from
 * the wheels' poses on restore.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleWheelSurfaces.h"

#include "engine/game/vehicle_definition/VehicleWheelSetDefinition.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleCollisionModel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace replay_vehicle_wheel_surfaces_detail {

CPlugTree::SFlags LocalTreeState()
{
    CPlugTree::SFlags flags;
    flags.visible = false;
    flags.pickableVisual = false;
    flags.castsShadows = false;
    flags.rooted = false;
    flags.locationDirty = false;
    return flags;
}

void SanitizeWheelBorrowedPointers(CSceneVehicleCar* car)
{
    if (car == nullptr) {
        return;
    }
    for (u32 i = 0; i < car->WheelGetCount(); ++i) {
        CSceneVehicleCar::SSimulationWheel& wheel = car->WheelAt(i);
        wheel.surfaceHandler.BindTree(nullptr);
        wheel.realTimeState.peerCorpusId = CHmsCorpusId();
    }
}

}  // namespace replay_vehicle_wheel_surfaces_detail

// Both are defaulted here and not in the header, because destroying the owned trees needs the
// complete CPlugTree, which the header only declares.
ReplayVehicleWheelSurfaces::ReplayVehicleWheelSurfaces() = default;
ReplayVehicleWheelSurfaces::~ReplayVehicleWheelSurfaces() = default;

void ReplayVehicleWheelSurfaces::Reset(CSceneVehicleCar* car)
{
    // Must come before the clear, which destroys the local trees the wheels may still point to.
    // With a null car no wheel is touched, so none may use those trees afterwards.
    replay_vehicle_wheel_surfaces_detail::SanitizeWheelBorrowedPointers(car);
    wheelBindings_.clear();
    everyBindingMarked_ = false;
}

void ReplayVehicleWheelSurfaces::MarkWheelSurfaceUpdated(CSceneVehicleCar* car,
                                                         const scene_vehicle_car::SSimulationWheel* wheel)
{
    if (car == nullptr || wheel == nullptr) {
        return;
    }
    // Called for every wheel on every step: the wheels sit in one array, so
    // the index comes from the address instead of a scan.
    const u32 count = car->CSceneVehicleCar::WheelGetCount();
    if (count == 0) {
        return;
    }
    const auto first = reinterpret_cast<std::uintptr_t>(&car->WheelAt(0));
    // The subtraction is unsigned, so a wheel below the first one wraps to a huge offset and fails
    // the checks below. With a stride of 100 bytes and 4 wheels, offset 200 is wheel 2, offset 250
    // fails the remainder test and offset 400 gives 4, which is out of range.
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(wheel) - first;
    constexpr std::uintptr_t stride = sizeof(scene_vehicle_car::SSimulationWheel);
    if (offset % stride != 0 || offset / stride >= count) {
        return;
    }
    const std::size_t index = offset / stride;
    // The car can have more wheels than there are bindings; marking never creates one.
    if (index < wheelBindings_.size()) {
        wheelBindings_[index].movedByUpdateSurface = true;
    }
}

bool ReplayVehicleWheelSurfaces::WantsWheelSurfaceUpdates(const CSceneVehicleCar& car) const noexcept
{
    if (everyBindingMarked_) {
        return false;
    }
    // Only wheels that have both a place in the car and a binding are asked about; a wheel without
    // a binding cannot be marked and would keep the updates going forever.
    const std::size_t marked = std::min<std::size_t>(car.CSceneVehicleCar::WheelGetCount(), wheelBindings_.size());
    for (std::size_t i = 0; i < marked; ++i) {
        if (!wheelBindings_[i].movedByUpdateSurface) {
            return true;
        }
    }
    // The answer is cached only if the bindings beyond this car's wheels are marked too. With 4
    // wheels and 6 bindings, an unmarked binding 5 still returns false here, but the scan runs
    // again next time.
    everyBindingMarked_ = std::all_of(wheelBindings_.begin() + static_cast<std::ptrdiff_t>(marked),
                                      wheelBindings_.end(),
                                      [](const WheelSurfaceBinding& binding) { return binding.movedByUpdateSurface; });
    return false;
}

ReplayVehicleWheelSurfaces::WheelSurfaceBinding& ReplayVehicleWheelSurfaces::EnsureBinding(u32 wheelIndex)
{
    // Growing to reach index 2 from empty also creates bindings 0 and 1, whose trees stay null
    // until their own call. Existing trees keep their addresses when the vector reallocates, so
    // wheels bound to them stay valid, but references to bindings do not.
    if (wheelBindings_.size() < static_cast<std::size_t>(wheelIndex) + 1) {
        wheelBindings_.resize(static_cast<std::size_t>(wheelIndex) + 1);
        everyBindingMarked_ = false;
    }
    WheelSurfaceBinding& binding = wheelBindings_[wheelIndex];
    if (binding.ownedLocalTree == nullptr) {
        binding.ownedLocalTree = std::make_unique<CPlugTree>();
        binding.ownedLocalTree->ApplyLoadedState(replay_vehicle_wheel_surfaces_detail::LocalTreeState());
    }
    return binding;
}

void ReplayVehicleWheelSurfaces::BeginWheelFromReplayState(u32 wheelIndex, scene_vehicle_car::SSimulationWheel* wheel)
{
    if (wheel == nullptr) {
        return;
    }
    WheelSurfaceBinding& binding = EnsureBinding(wheelIndex);
    // The tree is placed before it is bound, so the wheel never sees it at a stale location.
    binding.ownedLocalTree->SetLocation(wheel->surfaceHandler.CurrentPose());
    wheel->surfaceHandler.BindTree(binding.ownedLocalTree.get());
}

void ReplayVehicleWheelSurfaces::UpdateLocalIsoFromWheel(u32 wheelIndex,
                                                         const scene_vehicle_car::SSimulationWheel* wheel)
{
    if (wheel == nullptr || wheelIndex >= wheelBindings_.size()) {
        return;
    }
    // A binding can exist without a tree when it was made only to reach a higher index.
    CPlugTree* tree = wheelBindings_[wheelIndex].ownedLocalTree.get();
    if (tree == nullptr) {
        return;
    }
    tree->SetLocation(wheel->surfaceHandler.CurrentPose());
}

void ReplayVehicleWheelSurfaces::BindCollisionShapes(const ReplayVehicleCollisionModel& model,
                                                     const VehicleWheelSetDefinition& wheels, CSceneVehicleCar& car)
{
    for (u32 i = 0; i < car.WheelGetCount(); ++i) {
        CSceneVehicleCar::SSimulationWheel& wheel = car.WheelAt(i);
        WheelSurfaceBinding* binding = i < wheelBindings_.size() ? &wheelBindings_[i] : nullptr;
        // The index is checked first because the definition describes just OfficialWheelCount
        // wheels; further wheels count as having no shape.
        CPlugTree* shape = i < VehicleWheelSetDefinition::OfficialWheelCount
                               ? model.Shape(wheels.wheels[i].collisionRole)
                               : nullptr;
        if (shape == nullptr) {
            // Puts the wheel back on its local tree, which matters if an earlier call had bound it
            // to a shape.
            if (binding != nullptr && binding->ownedLocalTree != nullptr) {
                wheel.surfaceHandler.BindTree(binding->ownedLocalTree.get());
            }
            continue;
        }
        const GmIso4& pose = wheel.surfaceHandler.CurrentPose();
        shape->SetLocation(pose);
        // Without a binding the shape has been moved to the pose, but the wheel keeps the tree it
        // had.
        if (binding == nullptr) {
            continue;
        }
        // Until the car moves the wheel, its shape's box is centred on the
        // point the wheel's forces act at.
        if (!binding->movedByUpdateSurface) {
            // Only the centre changes; the box keeps the shape's own extents.
            GmBoxAligned box = shape->Box();
            box.center = wheel.forceApplicationPoint;
            shape->SetTreeBounds(box);
        }
        wheel.surfaceHandler.BindTree(shape);
        // Keeps the unused local tree in step, so falling back to it later starts from this pose.
        if (binding->ownedLocalTree != nullptr) {
            binding->ownedLocalTree->SetLocation(pose);
        }
    }
}

ReplayVehicleWheelSurfaces::RuntimeClone ReplayVehicleWheelSurfaces::CaptureRuntimeClone() const
{
    RuntimeClone clone;
    CaptureRuntimeClone(clone);
    return clone;
}

void ReplayVehicleWheelSurfaces::CaptureRuntimeClone(RuntimeClone& clone) const
{
    // Resizing the caller's clone lets a repeated capture reuse its storage.
    clone.movedByUpdateSurface.resize(wheelBindings_.size());
    for (std::size_t i = 0; i < wheelBindings_.size(); ++i) {
        clone.movedByUpdateSurface[i] = wheelBindings_[i].movedByUpdateSurface;
    }
}

bool ReplayVehicleWheelSurfaces::CanRestoreRuntimeClone(const RuntimeClone& clone,
                                                        const CSceneVehicleCar& car) const noexcept
{
    // RestoreRuntimeClone indexes flags and bindings by wheel without bounds checks, so all three
    // counts have to agree.
    return clone.movedByUpdateSurface.size() == wheelBindings_.size() &&
           clone.movedByUpdateSurface.size() == car.WheelGetCount();
}

void ReplayVehicleWheelSurfaces::RestoreRuntimeClone(const RuntimeClone& clone, CSceneVehicleCar& car) noexcept
{
    // Restored flags may be false again, so the cached answer no longer holds.
    everyBindingMarked_ = false;
    for (u32 i = 0; i < car.WheelGetCount(); ++i) {
        wheelBindings_[i].movedByUpdateSurface = clone.movedByUpdateSurface[i];
        CSceneVehicleCar::SSimulationWheel& wheel = car.WheelAt(i);
        // Moves whichever tree the wheel is bound to now, local or shape, to the pose the wheel
        // holds at this moment; the wheel's own state therefore has to be restored first.
        if (CPlugTree* tree = wheel.surfaceHandler.Tree(); tree != nullptr) {
            tree->SetLocation(wheel.surfaceHandler.CurrentPose());
        }
    }
}
