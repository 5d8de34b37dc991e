// Every piece of host-and-device code of the kernels, called from device
// code, so that the CUDA compiler checks each one for the device side even
// before a kernel uses it.

#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmQuat.h"
#include "simulation/gpu_kernels/BodyIntegration.h"
#include "simulation/gpu_kernels/BodyReplacement.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/StaticMeshQueries.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SessionFacts.h"

namespace device_code_compiles {

using namespace vantorel::simulation;

__global__ void ElementaryFunctions(float* values)
{
    values[0] = binary32_portable::Sin(values[0]) + binary32_portable::Cos(values[1]) +
                binary32_portable::Sqrt(values[2]) + binary32_portable::Atan2(values[3], values[4]) +
                binary32_portable::Asin(values[5]) + binary32_portable::Acos(values[6]);
}

// The engine's math as the kernels call it.
__global__ void EngineMath(GmVec3* v, GmMat3* m, GmIso4* t, GmQuat* q, GmBoxAligned* b, int* flags)
{
    v[0].Mult(m[0]);
    v[0].Mult(t[0]);
    v[0].MultTranspose(m[0]);
    v[0].MultInverseIso4LocalForGmSurf(t[0]);
    v[0].TransformAndNormalizeDirectionForGmSurf(t[0], 1.0e-10f);
    v[0].LocalToWorldMat3SideAForSolveImpulse(m[0]);
    v[0].LocalToWorldMat3ForSolveImpulse(m[0]);
    v[1] = GmMath::NormalizeOr(v[0].Cross(v[1]), v[1], 1.0e-10f);
    v[2].x = v[0].PhysicsStep2LinearSpeedLength() + v[1].PhysicsStep2AngularSpeedLength();
    q[0].Normalize();
    m[0].Set(q[0]);
    q[1].Set(m[1]);
    m[1].SetTranspose(m[0]);
    m[1].MultTranspose(m[0]);
    m[1].SetUpVandDOV(v[0], v[1]);
    m[1].OrthoNormalize();
    m[2].SetBlend(m[0], m[1], v[2].x);
    t[0].SetInverse(t[1]);
    t[1].MultInverse(t[0]);
    t[1].SetBlend(t[0], t[1], v[2].y);
    t[2].ScaleRowsForGmSurf(v[2]);
    v[3] = t[2].InverseRotateTranslatedPointForGmSurf(v[3]);
    b[0].Mult(t[0]);
    b[1].Union(b[0]);
    b[2].AddValidPlugTreeBox(b[1]);
    flags[0] = b[0].TestInter(b[1]) + b[0].OverlapsOrientedRelativeTo(b[1], t[0], t[0].rotation.Absolute()) +
               static_cast<int>(b[2].LongestAxis());
}

__global__ void BodyStep(CudaCandidateState* state, CudaDynamicBodyState* body, float dt)
{
    gpu_kernels::BodyPreCollisionStep(*state, dt);
    gpu_kernels::BodyPreCollisionStep(*body, dt);
    gpu_kernels::CandidateReplacements{*state}.Add({dt, 0.0f, 0.0f});
    gpu_kernels::BodyPostCollisionStep(*state);
}

__global__ void Facts(const u8* configuration, const u8* scene, const CudaCandidatePhysicsState* branch, u32* out,
                      cuda_search_detail::DeviceSample* samples)
{
    const gpu_kernels::UploadedSessionFacts facts{configuration, scene};
    out[0] = static_cast<u32>(gpu_kernels::SearchCandidatePreflight(facts, *branch));
    out[1] = gpu_kernels::TuningFact<u32, offsetof(CudaVehicleTuning, handlingModel)>(facts);
    samples[0] = gpu_kernels::UnscoredSearchSample(1, 0);
}

__global__ void EllipsoidMesh(const GmIso4* pose, const GmVec3* radii, const gpu_kernels::FlatStaticMesh* mesh,
                              gpu_kernels::MeshContact* contacts, u32* count)
{
    gpu_kernels::MeshContactSink sink{contacts, 16};
    gpu_kernels::CollideEllipsoidWithStaticMesh(*pose, *radii, 0, *mesh, sink);
    gpu_kernels::CollideSphereWithStaticMesh(*pose, radii->x, 0, *mesh, sink);
    *count = sink.count;
}

__global__ void CarContacts(const GmIso4* location, gpu_kernels::CarShapeSet car, gpu_kernels::FlatStaticScene scene,
                            gpu_kernels::CarContactStorage storage, u32* count)
{
    *count = gpu_kernels::DetectCarStaticContacts(*location, car, scene, storage).count;
}

}  // namespace device_code_compiles
