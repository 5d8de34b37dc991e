/*
 * Builds small physics worlds for tests. A scene makes its own command-buffer core current for as
 * long as it lives, binds a dynamic zone to a collision zone and fills them with bodies: moving
 * ones go to the dynamic zone, static ones to the collision zone. Both kinds live on the heap, so
 * the references handed out and the corpus pointers given to the zones stay good when the vectors
 * grow.
 */
#include "support/physics/RigidBodyScene.h"

#include "engine/solid/CPlugSolid.h"

namespace physicstest {

RigidBody::RigidBody()
{
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    item.SetSolid(solid.Get());
    corpus.SetDynamics(&dyna);
    corpus.SetItem(&item);
}

BodySpec DefaultBodySpec()
{
    BodySpec spec;
    spec.params.mass = 1.0f;
    spec.params.bodyInertiaLike.SetDiagonal(0.4f, 0.5f, 0.6f);
    spec.params.linearDampingScale = 0.1f;
    spec.params.angularDampingScale = 0.3f;
    spec.params.maxStepDistance = 0.3f;
    spec.params.forceScale = 1.0f;
    spec.location.SetIdentity();
    return spec;
}

// The current core is read before the body installs the scene's own, so the destructor can put it
// back. Nested scenes must therefore end in reverse order.
RigidBodyScene::RigidBodyScene(u32 tickPeriodMs) : previousCore_(CMwCmdBufferCore::Current())
{
    core.SetSimulationTime(tickPeriodMs, 0);
    core.InstallAsCurrent();
    zone.SetCollisionManagerZone(&collisionZone);
    gravity.Configure(true, {0.0f, -9.81f, 0.0f});
    zone.AddField(&gravity);
}

RigidBodyScene::~RigidBodyScene()
{
    CMwCmdBufferCore::RestoreCurrent(previousCore_);
}

RigidBody& RigidBodyScene::AddBody(const BodySpec& spec)
{
    RigidBody& body = *bodies.emplace_back(std::make_unique<RigidBody>());
    // Without a solid in the spec, the body keeps the empty one from its constructor.
    if (spec.solid) {
        body.item.SetSolid(spec.solid.Get());
    }
    CHmsItem::Properties properties;
    properties.collisionGroup = spec.collisionGroup;
    // The item's dynamic type comes from impulsePriority; spec.dynamicType goes to the dynamics
    // below.
    properties.dynamicType = spec.impulsePriority;
    body.item.SetProperties(properties);
    body.dyna.SetDynamicType(spec.dynamicType);
    body.dyna.Parameters() = spec.params;
    body.corpus.SetLocation(spec.location);
    body.dyna.SetLinearSpeed(spec.linearSpeed);
    body.dyna.SetAngularSpeed(spec.angularSpeed);
    body.dyna.SetDynamicActive(true);
    zone.AddCorpus(&body.corpus);
    return body;
}

StaticBody& RigidBodyScene::AddStaticBody(CPlugSolid* solid, const GmIso4& location)
{
    StaticBody& body = *staticBodies.emplace_back(std::make_unique<StaticBody>());
    body.item.SetSolid(solid);
    body.item.ApplyBlockMobilDefaults();
    body.corpus.SetItem(&body.item);
    body.corpus.SetLocation(location);
    collisionZone.AddCorpus(&body.corpus);
    collisionZone.UpdateStaticCollisionTrees();
    return body;
}

}  // namespace physicstest
