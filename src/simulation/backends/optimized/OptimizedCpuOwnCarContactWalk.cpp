#include "simulation/backends/optimized/OptimizedCpuOwnCarContactWalk.h"

#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/collision/CollisionResponseOrder.h"
#include "engine/physics/dynamics/ContactPairImpulseSolve.h"
#include "engine/physics/world/CHmsSolveImpulseSide.h"
#include "engine/physics/world/CHmsZoneDynamicResponseBody.h"
#include "simulation/backends/optimized/OptimizedCpuCarContactRoute.h"
#include "simulation/backends/optimized/OptimizedCpuCarFrame.h"
#include "simulation/backends/optimized/OptimizedCpuStillSide.h"

#include <cstddef>
#include <optional>

namespace optimized_cpu_own_car_contact_walk_detail {

namespace walk = collision_response_detail;

// What the zone's walk would decide for the record, asked before the walk:
// side A's contact only, impulses, a peer without dynamics.
// Inline: a call per record cost more than the test.
VANTOREL_HOT_INLINE inline bool IsOwnCarContactWithStillPeer(const SHmsPhysicalCollision& collision,
                                                             const CHmsCorpus& car)
{
    const CHmsItem::SHmsCollisionGroupPair* row = collision.CollisionGroupPair();
    const CHmsCorpus* b = collision.CorpusB();
    if (row == nullptr || collision.CorpusA() != &car || b == nullptr || !row->solveImpulse
        || b->Dynamics() != nullptr) {
        return false;
    }
    const walk::ContactSides sides = walk::ContactSidesFor(*row, car, *b);
    return sides.a && !sides.b;
}

// The car's side with its frame and handler kept for the walk.
class OwnCarSide : public CHmsSolveImpulseSide {
public:
    OwnCarSide(CHmsCorpus& corpus, CHmsPhysicalContact& contact, const OptimizedCpuCarFrame& frame,
               CSceneVehicleCar& car, OptimizedCpuCarContactSteps& steps, OptimizedCpuCarContactRoute& route,
               u32 dynamicType)
        : CHmsSolveImpulseSide(corpus, &contact),
          frame_(frame),
          car_(car),
          steps_(steps),
          route_(route),
          dynamicType_(dynamicType)
    {
    }

    // The walk's: the car's own handler leaves its item's type alone.
    u32 DynamicType() const { return dynamicType_; }

    GmVec3 SpeedAt(const GmVec3& point) const
    {
        GmVec3 speed;
        dyna_->GetSpeedAbout(point, [this]() -> const GmVec3& { return route_.WorldCenterOfMassOf(*dyna_); }, speed);
        return speed;
    }

    // contact_pair_impulse::RunSideHandler on side A in the kept frame. No
    // peer listens, so the speed the handler leaves is not carried back.
    void RunHandler(GmVec3& replacement, GmVec3& relativeSpeed, bool)
    {
        contact_->accepted = true;
        frame_.ToLocal(replacement, contact_->replacement);
        frame_.ToLocal(relativeSpeed.Negated(), contact_->localRelativeSpeed);
        car_.AbsorbContactWith(steps_, *contact_);
        frame_.ToWorldSideA(contact_->replacement, replacement);
    }

    // The car has dynamics, and queues one replacement per record.
    bool AddReplacement(const GmVec3& replacement)
    {
        dyna_->AddReplacementInline(replacement);
        return true;
    }

private:
    const OptimizedCpuCarFrame& frame_;
    CSceneVehicleCar& car_;
    OptimizedCpuCarContactSteps& steps_;
    OptimizedCpuCarContactRoute& route_;
    u32 dynamicType_;
};

// The pair's material terms, kept while the records' materials repeat:
// taking them again would give the same bits and raise no new flag.
class KeptPairMaterials {
public:
    const contact_pair_impulse::PairMaterials& For(EPlugSurfaceMaterialId a, EPlugSurfaceMaterialId b)
    {
        const u32 key = (static_cast<u32>(a) << 8) | b;
        if (key != key_) {
            materials_ = contact_pair_impulse::PairMaterials::For(a, b);
            key_ = key;
        }
        return materials_;
    }

private:
    u32 key_ = 0xFFFFFFFFu;
    contact_pair_impulse::PairMaterials materials_;
};

// What holds for the whole walk: the car's frame, handler and steps.
struct OwnCarWalk {
    CHmsCorpus& corpus;
    const OptimizedCpuCarFrame& frame;
    CSceneVehicleCar& car;
    OptimizedCpuCarContactSteps& steps;
    OptimizedCpuCarContactRoute& route;
    u32 dynamicType;
    KeptPairMaterials materials;
};

// One record. The car's handler stays out of line: inlined whole, it makes
// the walk too large to keep in the instruction cache, and slower.
void RespondToOne(const SHmsPhysicalCollision& collision, OwnCarWalk& walk)
{
    CHmsPhysicalContact contact(CHmsPhysicalContact::SideAView{}, collision, walk.frame);
    OwnCarSide a(walk.corpus, contact, walk.frame, walk.car, walk.steps, walk.route, walk.dynamicType);
    OptimizedCpuStillSide b(*collision.CorpusB());
    contact_pair_impulse::SolvePairWith(collision, walk.materials.For(collision.materialA, collision.materialB), a,
                                        b);
}

// Buffers up to this size are walked in the response's order through their
// positions: the records, of some hundred bytes each, stay where detection
// left them, since nothing reads the buffer after the response. Larger ones
// are sorted in place.
inline constexpr std::size_t OrderCapacity = 64;

}  // namespace optimized_cpu_own_car_contact_walk_detail

bool RespondToOwnCarContactsOptimizedCpu(CHmsCollisionBuffer& buffer, OptimizedCpuCarContactRoute& route)
{
    namespace d = optimized_cpu_own_car_contact_walk_detail;
    const std::span<SHmsPhysicalCollision> records = buffer.PhysicalCollisions();
    if (records.empty()) {
        return false;
    }
    CHmsCorpus* corpus = records.front().CorpusA();
    if (corpus == nullptr || corpus->Dynamics() == nullptr
        || !corpus->RequestsLocalContactPayloadForCollisionResponse()) {
        return false;
    }
    // A peer's records are mostly adjacent, and nothing runs between the
    // checks: a record of the rule and peer that the last one passed with
    // passes too.
    const CHmsItem::SHmsCollisionGroupPair* passedRow = nullptr;
    const CHmsCorpus* passedPeer = nullptr;
    for (const SHmsPhysicalCollision& collision : records) {
        if (passedRow != nullptr && collision.CollisionGroupPair() == passedRow && collision.CorpusB() == passedPeer
            && collision.CorpusA() == corpus) {
            continue;
        }
        if (!d::IsOwnCarContactWithStillPeer(collision, *corpus)) {
            return false;
        }
        passedRow = collision.CollisionGroupPair();
        passedPeer = collision.CorpusB();
    }
    CSceneVehicleCar* car = route.OwnHandlerCarOf(*corpus);
    if (car == nullptr) {
        return false;
    }
    OptimizedCpuCarContactSteps& steps = route.StepsFor(*car);
    // Nothing in the walk moves or turns the car.
    const OptimizedCpuCarFrame frame(corpus->Dynamics()->CurrentState());
    std::optional<OptimizedCpuCarImpulseForms> impulseForms;
    if (steps.solid != nullptr) {
        impulseForms.emplace(frame, steps.solid->Physical().Parameters());
    }
    steps.UseFrameOf(*corpus, frame, impulseForms.has_value() ? &*impulseForms : nullptr);
    d::OwnCarWalk walk{*corpus, frame, *car, steps, route, CHmsSolveImpulseSide(*corpus, nullptr).DynamicType(), {}};
    if (records.size() > d::OrderCapacity) {
        buffer.SortForCollisionResponse();
        for (const SHmsPhysicalCollision& collision : buffer.PhysicalCollisions()) {
            d::RespondToOne(collision, walk);
        }
        return true;
    }
    u8 order[d::OrderCapacity];
    float firstKeys[d::OrderCapacity];
    collision_response_order::SortOrder(records.data(), order, firstKeys, records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        d::RespondToOne(records[order[i]], walk);
    }
    return true;
}
