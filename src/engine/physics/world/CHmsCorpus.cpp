/*
 * Answers where a corpus is, which collision tree it uses and whether it carries water, and
 * forwards step callbacks to its item. Pose queries read the dynamics when they are attached;
 * localIso_ serves a corpus without them. A missing item, solid or dynamics is an ordinary case:
 * the call then does nothing or returns null, false or 0.
 */
#include "engine/physics/world/CHmsCorpus.h"

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynaParamsFromSolid.h"
#include "engine/physics/geometry/PoseRotation.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZone.h"
#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeIterators.h"
#include "engine/solid/CPlugSolid.h"

namespace hms_corpus_detail {

// Shader archive flags of a water surface.
inline constexpr u32 WaterShaderFlagMask = 0x00C00000u;
// Of the two masked bits the upper must be set and the lower clear: 0x00800000 passes, 0x00C00000
// does not.
inline constexpr u32 WaterShaderFlags = 0x00800000u;

bool IsWaterSurface(const CPlugShader* shader, const CPlugTree* tree)
{
    // The Visual() test also protects WaterGetPlaneEqInZone, which reads the visual's bounding box
    // without checking again.
    return shader != nullptr && tree != nullptr && tree->Visual() != nullptr
           && (shader->ArchiveFlags() & WaterShaderFlagMask) == WaterShaderFlags
           && shader->FindBitmapRenderByClassId(CPlugBitmapRenderWater::MwClassId, nullptr, nullptr) != nullptr;
}

}  // namespace hms_corpus_detail

const GmIso4* CHmsCorpus::GetLocation()
{
    if (dyna_ == nullptr) {
        return &localIso_;
    }
    const CHmsDyna::CHmsStateDyna& state = dyna_->WriteState();
    return &QueriedPose(state.rotation, state.position);
}

void CHmsCorpus::SetLocation(const GmIso4& location)
{
    // Kept in step even with dynamics, so LocalLocation() returns the last pose set here.
    localIso_ = location;
    if (dyna_ != nullptr) {
        dyna_->SetLocation(localIso_);
    }
}

void CHmsCorpus::SetTranslation(const GmVec3& translation)
{
    localIso_.SetTranslation(translation);
    if (dyna_ != nullptr) {
        dyna_->SetTranslation(translation);
    }
}

void CHmsCorpus::RotateOf(const GmMat3& rotation)
{
    // With dynamics the turn goes to them alone and localIso_ stays as it was.
    if (dyna_ != nullptr) {
        dyna_->RotateOf(rotation);
        return;
    }
    SetLocation(TurnedPose(rotation, localIso_.rotation, localIso_.translation));
}

CPlugTree* CHmsCorpus::CollisionTree() const
{
    if (item_ == nullptr || item_->Solid() == nullptr) {
        return nullptr;
    }
    return item_->Solid()->CollisionTree();
}

void CHmsCorpus::RefreshFromSolid()
{
    if (dyna_ == nullptr || item_ == nullptr || item_->Solid() == nullptr) {
        return;
    }
    SetDynaParamsFromSolid(dyna_->Parameters(), item_->Solid()->Physical().Parameters());
}

bool CHmsCorpus::IsExcludedFromInitialForcePass() const
{
    return item_ != nullptr && item_->CollisionGroup() != CHmsItem::ECollisionGroup_None;
}

void CHmsCorpus::ComputeOwnerForces(float dt)
{
    if (item_ != nullptr) {
        item_->RunComputeForcesCallback(dt);
    }
}

void CHmsCorpus::NotifyOwnerAfterContacts()
{
    if (item_ != nullptr) {
        item_->RunAfterContactsCallback();
    }
}

int CHmsCorpus::WaterGetPlaneEqInZone(GmVec4& plane)
{
    CPlugTree* root = CollisionTree();
    if (root == nullptr) {
        return 0;
    }
    CPlugTree::CIteratorShader shaders(root, CPlugTree::CIteratorTree::Mode_IncludeRoot);
    while (shaders.HasNext()) {
        CPlugTree* tree = nullptr;
        const CPlugShader* shader = shaders.GetNextShader(&tree);
        if (!hms_corpus_detail::IsWaterSurface(shader, tree)) {
            continue;
        }
        const GmIso4* location = GetLocation();
        if (location == nullptr) {
            return 0;
        }
        GmIso4 treeToWorld;
        // Tree to root first, then root to world through the corpus pose; the order of the two
        // matters.
        tree->GetThisToRootTransfo(treeToWorld, 1, nullptr);
        treeToWorld.Mult(*location);
        // A level plane through the middle of the visual's box, in tree space: a centre at y = 9
        // gives (0, 1, 0, -9), which is zero where y is 9. plane itself is written only on
        // success.
        GmVec4 surface{0.0f, 1.0f, 0.0f, -tree->Visual()->BoundingBox().center.y};
        surface.PlaneEqMult(treeToWorld);
        plane = surface;
        return 1;
    }
    return 0;
}
