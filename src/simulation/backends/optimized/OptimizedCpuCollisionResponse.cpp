#include "simulation/backends/optimized/OptimizedCpuCollisionResponse.h"

#include "engine/physics/dynamics/ContactPairImpulseSolve.h"
#include "engine/physics/world/CHmsSolveImpulseSide.h"
#include "engine/physics/world/CHmsZoneDynamicResponseBody.h"
#include "simulation/backends/optimized/OptimizedCpuCarContactRoute.h"
#include "simulation/backends/optimized/OptimizedCpuOwnCarContactWalk.h"
#include "simulation/backends/optimized/OptimizedCpuStillSide.h"

#include <cstddef>

namespace optimized_cpu_collision_response_detail {

// The handler's frame read from the body's state in place: the reference
// builds the whole pose for it on every call. The speed the handler leaves
// is carried back only for a peer's handler: the walk drops the contacts.
// A car's own handler is called directly, and the speed at a point is taken
// about the response's kept centre of mass.
class InPlaceFrameSide : public CHmsSolveImpulseSide {
public:
    InPlaceFrameSide(CHmsCorpus& corpus, CHmsPhysicalContact* contact, bool peerListens,
                     OptimizedCpuCarContactRoute& route)
        : CHmsSolveImpulseSide(corpus, contact), peerListens_(peerListens), route_(route)
    {
    }

    GmVec3 SpeedAt(const GmVec3& point) const
    {
        GmVec3 speed;
        if (dyna_ != nullptr) {
            dyna_->GetSpeedAbout(point, [this]() -> const GmVec3& { return route_.WorldCenterOfMassOf(*dyna_); },
                                 speed);
        }
        return speed;
    }

    void RunHandler(GmVec3& replacement, GmVec3& relativeSpeed, bool sideA)
    {
        if (contact_ == nullptr) {
            return;
        }
        const GmMat3 rotation =
            dyna_ != nullptr ? dyna_->CurrentState().rotation : corpus_.LocationForCollisionResponse().rotation;
        contact_pair_impulse::RunSideHandler(*contact_, rotation, replacement, relativeSpeed, sideA,
                                             [this](CHmsPhysicalContact& shown) {
                                                 if (CSceneVehicleCar* car = route_.OwnHandlerCarOf(corpus_)) {
                                                     car->AbsorbContactWith(route_.StepsFor(*car), shown);
                                                     return;
                                                 }
                                                 corpus_.RunAbsorbContactForCollisionResponse(&shown);
                                                 route_.OtherHandlerMayHaveRun();
                                             },
                                             sideA && peerListens_);
    }

private:
    bool peerListens_;
    OptimizedCpuCarContactRoute& route_;
};

template <typename T>
void PrefetchWhole(const T* object)
{
    const char* bytes = reinterpret_cast<const char*>(object);
    for (std::size_t offset = 0; offset < sizeof(T); offset += 64) {
        __builtin_prefetch(bytes + offset);
    }
}

// The peers (mostly the static scene's corpora and their items) are usually
// cold by the response: the cached detection works from its own copies of
// their placements. Asking for their lines before the sort hides the wait
// behind it instead of taking it record by record. Only the items' addresses
// are waited for, once the corpora are on their way.
void PrefetchPeers(const CHmsCollisionBuffer& buffer)
{
    const CHmsCorpus* last = nullptr;
    for (const SHmsPhysicalCollision& collision : buffer.PhysicalCollisions()) {
        if (const CHmsCorpus* peer = collision.CorpusB(); peer != nullptr && peer != last) {
            PrefetchWhole(peer);
            last = peer;
        }
    }
    last = nullptr;
    for (const SHmsPhysicalCollision& collision : buffer.PhysicalCollisions()) {
        if (const CHmsCorpus* peer = collision.CorpusB(); peer != nullptr && peer != last) {
            if (const CHmsItem* item = peer->Item(); item != nullptr) {
                PrefetchWhole(item);
            }
            last = peer;
        }
    }
}

void SolveImpulse(const SHmsPhysicalCollision& collision, CHmsPhysicalContact* contactA, CHmsPhysicalContact* contactB,
                  OptimizedCpuCarContactRoute& route)
{
    InPlaceFrameSide a(*collision.CorpusA(), contactA, contactB != nullptr, route);
    CHmsCorpus& corpusB = *collision.CorpusB();
    if (contactB == nullptr && corpusB.Dynamics() == nullptr) {
        OptimizedCpuStillSide b(corpusB);
        contact_pair_impulse::SolvePair(collision, collision.materialA, collision.materialB, a, b);
        return;
    }
    InPlaceFrameSide b(corpusB, contactB, false, route);
    contact_pair_impulse::SolvePair(collision, collision.materialA, collision.materialB, a, b);
}

}  // namespace optimized_cpu_collision_response_detail

void ComputeCollisionResponseOptimizedCpu(CHmsCollisionBuffer& buffer)
{
    namespace d = optimized_cpu_collision_response_detail;
    d::PrefetchPeers(buffer);
    OptimizedCpuCarContactRoute route;
    if (RespondToOwnCarContactsOptimizedCpu(buffer, route)) {
        return;
    }
    // The walk's record is its own copy, which no handler reaches.
    CHmsZoneDynamic::ComputeCollisionResponseWith(
        buffer,
        [&route](const SHmsPhysicalCollision& collision, CHmsPhysicalContact* contactA,
                 CHmsPhysicalContact* contactB) { d::SolveImpulse(collision, contactA, contactB, route); },
        [&route](const SHmsPhysicalCollision& collision, CHmsPhysicalContact* contactA,
                 CHmsPhysicalContact* contactB) {
            CHmsZoneDynamic::InformCollisionHandlers(collision, contactA, contactB);
            if (contactA != nullptr || contactB != nullptr) {
                route.OtherHandlerMayHaveRun();
            }
        });
}
