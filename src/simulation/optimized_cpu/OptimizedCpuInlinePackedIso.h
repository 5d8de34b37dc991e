#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/LocatedGmSurf.h"

#include <cstddef>

// The placements, boxes and contact moves of the cached detection, a column
// per vector register. Each lane runs the scalar form's operations in its
// order, and the fourth repeats the first, so the bits and the status flags
// are the scalar's; without SSE2 the scalar forms themselves run. clang
// gives the scalar forms other NaNs and flags at the edges, so its builds
// take the scalar forms too.
#if defined(__SSE2__) && !defined(__clang__)
#define VANTOREL_INLINE_PACKED_ISO 1
#include <emmintrin.h>
#else
#define VANTOREL_INLINE_PACKED_ISO 0
#endif

namespace optimized_cpu_inline_packed_iso {

static_assert(sizeof(GmIso4) == 12 * sizeof(float) && offsetof(GmIso4, translation) == 9 * sizeof(float));
static_assert(sizeof(GmBoxAligned) == 6 * sizeof(float) && offsetof(GmBoxAligned, halfExtents) == 3 * sizeof(float));

#if VANTOREL_INLINE_PACKED_ISO

// Three floats from p[offset] on, the fourth lane repeating the first. The
// load starts at `start`, which must leave four floats inside the object.
template <int Offset>
inline __m128 LanesAt(const float* start)
{
    const __m128 raw = _mm_loadu_ps(start);
    return _mm_shuffle_ps(raw, raw, _MM_SHUFFLE(Offset, Offset + 2, Offset + 1, Offset));
}

template <int Lane>
inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// A vector's three floats, the fourth lane repeating the first, for a vector
// that has no float after it to load.
inline __m128 Lanes(const GmVec3& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, v.x);
}

// Twelve bytes: the store must not reach past the vector.
inline void Store(__m128 lanes, GmVec3& out)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), lanes);
    _mm_store_ss(&out.z, _mm_movehl_ps(lanes, lanes));
}

// Built from the lanes' floats: a vector stored into first kept a copy on
// the stack, stored and read back, wherever GCC could not drop it.
inline GmVec3 Stored(__m128 lanes)
{
    return {_mm_cvtss_f32(lanes), _mm_cvtss_f32(Splat<1>(lanes)), _mm_cvtss_f32(_mm_movehl_ps(lanes, lanes))};
}

struct MatLanes {
    __m128 x;
    __m128 y;
    __m128 z;
};

inline MatLanes RotationLanes(const GmIso4& iso)
{
    const float* f = &iso.rotation.basisX.x;
    return {LanesAt<0>(f), LanesAt<0>(f + 3), LanesAt<0>(f + 6)};
}

inline __m128 TranslationLanes(const GmIso4& iso)
{
    return LanesAt<1>(&iso.rotation.basisZ.z);
}

// GmMath::TransformDirection: (x d.x + y d.y) + z d.z, from splatted components.
inline __m128 TransformDirection(const MatLanes& m, __m128 dx, __m128 dy, __m128 dz)
{
    const __m128 xy = _mm_add_ps(_mm_mul_ps(m.x, dx), _mm_mul_ps(m.y, dy));
    return _mm_add_ps(xy, _mm_mul_ps(m.z, dz));
}

inline __m128 TransformDirection(const MatLanes& m, const GmVec3& d)
{
    return TransformDirection(m, _mm_set1_ps(d.x), _mm_set1_ps(d.y), _mm_set1_ps(d.z));
}

inline MatLanes Absolute(const MatLanes& m)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    return {_mm_and_ps(m.x, magnitude), _mm_and_ps(m.y, magnitude), _mm_and_ps(m.z, magnitude)};
}

#endif

// A placement held between steps: its lanes, which go on to the next step
// without a store and reload (a store read back at once by wider loads that
// straddle it stalls), or the record itself without packing.
struct HeldIso {
#if VANTOREL_INLINE_PACKED_ISO
    MatLanes rotation;
    __m128 translation;
#else
    GmIso4 iso;
#endif
};

inline HeldIso Hold(const GmIso4& iso)
{
#if VANTOREL_INLINE_PACKED_ISO
    return {RotationLanes(iso), TranslationLanes(iso)};
#else
    return {iso};
#endif
}

inline void Store(const HeldIso& held, GmIso4& out)
{
#if VANTOREL_INLINE_PACKED_ISO
    // Each column's fourth lane lands on the next column's first, which the
    // next store writes; the translation's store stops at the end.
    float* o = &out.rotation.basisX.x;
    _mm_storeu_ps(o, held.rotation.x);
    _mm_storeu_ps(o + 3, held.rotation.y);
    _mm_storeu_ps(o + 6, held.rotation.z);
    Store(held.translation, out.translation);
#else
    out = held.iso;
#endif
}

inline GmIso4 Stored(const HeldIso& held)
{
    GmIso4 out;
    Store(held, out);
    return out;
}

// GmIso4::SetMult(lhs, rhs), held: lhs applied first. Always inline: out of
// line, the held lanes would go back through memory.
[[gnu::always_inline]] inline HeldIso Composed(const GmIso4& lhs, const HeldIso& rhs)
{
#if VANTOREL_INLINE_PACKED_ISO
    const MatLanes& b = rhs.rotation;
    const float* a = &lhs.rotation.basisX.x;
    const __m128 ax = _mm_loadu_ps(a);
    const __m128 ay = _mm_loadu_ps(a + 3);
    const __m128 az = _mm_loadu_ps(a + 6);
    const __m128 at = _mm_loadu_ps(a + 8);
    const __m128 x = TransformDirection(b, Splat<0>(ax), Splat<1>(ax), Splat<2>(ax));
    const __m128 y = TransformDirection(b, Splat<0>(ay), Splat<1>(ay), Splat<2>(ay));
    const __m128 z = TransformDirection(b, Splat<0>(az), Splat<1>(az), Splat<2>(az));
    const __m128 t = _mm_add_ps(TransformDirection(b, Splat<1>(at), Splat<2>(at), Splat<3>(at)), rhs.translation);
    return {{x, y, z}, t};
#else
    HeldIso out;
    out.iso.SetMult(lhs, rhs.iso);
    return out;
#endif
}

// GmIso4::SetMult(lhs, rhs): lhs applied first. out may be either argument.
inline void Compose(const GmIso4& lhs, const GmIso4& rhs, GmIso4& out)
{
    Store(Composed(lhs, Hold(rhs)), out);
}

// GmBoxAligned::SetMult(box, iso). out may be box.
inline void TransformBox(const GmBoxAligned& box, const HeldIso& iso, GmBoxAligned& out)
{
#if VANTOREL_INLINE_PACKED_ISO
    const MatLanes& m = iso.rotation;
    const float* f = &box.center.x;
    const __m128 c = _mm_loadu_ps(f);
    const __m128 h = _mm_loadu_ps(f + 2);
    const __m128 center =
        _mm_add_ps(TransformDirection(m, Splat<0>(c), Splat<1>(c), Splat<2>(c)), iso.translation);
    const __m128 halfExtents = TransformDirection(Absolute(m), Splat<1>(h), Splat<2>(h), Splat<3>(h));
    _mm_storeu_ps(&out.center.x, center);
    Store(halfExtents, out.halfExtents);
#else
    out.SetMult(box, iso.iso);
#endif
}

inline void TransformBox(const GmBoxAligned& box, const GmIso4& iso, GmBoxAligned& out)
{
    TransformBox(box, Hold(iso), out);
}

inline GmBoxAligned Transformed(const GmBoxAligned& box, const HeldIso& iso)
{
    GmBoxAligned out;
    TransformBox(box, iso, out);
    return out;
}

// For a sphere of the given radius under a placement: the placement's
// translation, and GmBoxAligned::SetMult of the sphere's box about the
// origin under it.
inline void SphereFrame(const HeldIso& placement, float radius, GmVec3& center, GmBoxAligned& box)
{
#if VANTOREL_INLINE_PACKED_ISO
    const __m128 origin = _mm_setzero_ps();
    const __m128 r = _mm_set1_ps(radius);
    const __m128 boxCenter =
        _mm_add_ps(TransformDirection(placement.rotation, origin, origin, origin), placement.translation);
    const __m128 halfExtents = TransformDirection(Absolute(placement.rotation), r, r, r);
    Store(placement.translation, center);
    _mm_storeu_ps(&box.center.x, boxCenter);
    Store(halfExtents, box.halfExtents);
#else
    center = placement.iso.translation;
    box.SetMult(GmBoxAligned::FromCenterHalfExtents({}, {radius, radius, radius}), placement.iso);
#endif
}

// A located surface's placement in a located mesh's frame, as the inline
// mesh queries take it: LocatedGmSurf::FrameInto, with the mesh's cached
// inverse standing for its MultInverse when there is one. Always inline:
// out of line, the held lanes would go back through memory.
[[gnu::always_inline]] inline HeldIso PlacementInMeshFrame(const LocatedGmSurf& surface, const LocatedGmSurf& mesh,
                                                           const GmIso4* meshInverse)
{
    if (!mesh.enabled || meshInverse == nullptr) {
        return Hold(surface.FrameInto(mesh));
    }
    if (surface.enabled) {
        return Composed(surface.Iso(), Hold(*meshInverse));
    }
    GmIso4 identity;
    identity.SetIdentity();
    return Composed(identity, Hold(*meshInverse));
}

// A mesh query's contacts moved to the world as the engine's mesh queries
// move them: normal and separation turned, point placed.
template <typename Contact>
inline void MoveContactToWorld(Contact& contact, const GmIso4& meshToWorld)
{
#if VANTOREL_INLINE_PACKED_ISO
    const MatLanes m = RotationLanes(meshToWorld);
    const __m128 normal = TransformDirection(m, contact.impulseNormal);
    const __m128 separation = TransformDirection(m, contact.separation);
    const __m128 point = _mm_add_ps(TransformDirection(m, contact.contactPoint), TranslationLanes(meshToWorld));
    Store(normal, contact.impulseNormal);
    Store(separation, contact.separation);
    Store(point, contact.contactPoint);
#else
    contact.impulseNormal = GmMath::TransformDirection(meshToWorld.rotation, contact.impulseNormal);
    contact.separation = GmMath::TransformDirection(meshToWorld.rotation, contact.separation);
    contact.contactPoint = GmMath::TransformPoint(meshToWorld, contact.contactPoint);
#endif
}

}  // namespace optimized_cpu_inline_packed_iso
