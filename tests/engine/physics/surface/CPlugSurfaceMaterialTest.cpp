/*
 * Checks the friction and restitution given for each surface material, how two restitutions
 * combine, and the shared library that holds one material object per id. Data lookup accepts any
 * byte and falls back to an ordinary row, whereas the library returns null for an id it does not
 * know. The library is reached through PlugSurfaceMaterials, which yields the same object at each
 * call, also when several threads ask at once.
 */
#include "engine/physics/surface/CPlugSurfaceMaterialData.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/rendering/material/CPlugMaterial.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace c_plug_surface_material_test {

using gm_test::Bits;

TEST(CPlugSurfaceMaterialData, FrictionAndRestitutionPerMaterial)
{
    struct Row {
        u32 id;
        float friction;
        float restitution;
    };
    const Row special[] = {
        {EPlugSurfaceMaterialId_Ice, 0.0f, 0.0f},       {EPlugSurfaceMaterialId_Rubber, 0.0f, 0.0f},
        {EPlugSurfaceMaterialId_Test, 0.0f, 0.0f},      {EPlugSurfaceMaterialId_SlidingRubber, 0.0f, -0.5f},
        {EPlugSurfaceMaterialId_GolfBall, 1.0f, 0.95f}, {EPlugSurfaceMaterialId_GolfWall, 1.0f, 0.8f},
        {EPlugSurfaceMaterialId_GolfGround, 1.0f, 0.8f},
    };
    // Every id a byte can hold: the named rows, and the ordinary row for
    // the rest, unknown ids (31, 127, 255) included.
    for (u32 id = 0; id < 256; ++id) {
        // Starts from the ordinary row, friction 1 and restitution 0.5, which a matching special
        // row then replaces.
        float friction = 1.0f;
        float restitution = 0.5f;
        for (const Row& row : special) {
            if (row.id == id) {
                friction = row.friction;
                restitution = row.restitution;
            }
        }
        const CPlugSurfaceMaterialData data =
            CPlugSurfaceMaterialData::ForMaterial(static_cast<EPlugSurfaceMaterialId>(id));
        EXPECT_EQ(Bits(data.frictionCoef), Bits(friction)) << id;
        EXPECT_EQ(Bits(data.restitutionCoef), Bits(restitution)) << id;
    }
}

TEST(CPlugSurfaceMaterialData, RestitutionBetweenTwoMaterials)
{
    struct Case {
        float own;
        float other;
        float expected;
    };
    // Two values that are not negative are multiplied: 0.5 * 0.5 = 0.25. Once one is negative the
    // smaller is taken instead, so -0.5 with 0.5 gives -0.5 and not -0.25, and the order of the
    // two does not matter.
    const Case cases[] = {
        {0.5f, 0.5f, 0.25f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
        {0.0f, 0.0f, 0.0f},  {-0.5f, 0.0f, -0.5f}, {0.95f, 0.8f, 0.8f * 0.95f},
    };
    for (const Case& c : cases) {
        const CPlugSurfaceMaterialData own{1.0f, c.own};
        const CPlugSurfaceMaterialData other{1.0f, c.other};
        EXPECT_EQ(Bits(own.GetRestitutionCoefWith(other)), Bits(c.expected)) << c.own << " with " << c.other;
    }
}

TEST(CPlugSurfaceMaterialLibrary, OneSharedMaterialPerId)
{
    CPlugSurfaceMaterialLibrary& library = PlugSurfaceMaterials();
    EXPECT_EQ(&library, &PlugSurfaceMaterials());
    for (u32 id = 0; id < EPlugSurfaceMaterialId_Count; ++id) {
        CPlugMaterial* material = library.Default(id);
        ASSERT_NE(material, nullptr) << id;
        EXPECT_EQ(material->SurfaceMaterialId(), id);
        // Looking up by number and by enum value must lead to the same object.
        EXPECT_EQ(library.Default(static_cast<EPlugSurfaceMaterialId>(id)), material);
    }
    EXPECT_EQ(library.Default(31u), nullptr);
    EXPECT_EQ(library.Default(127u), nullptr);
    EXPECT_EQ(library.Default(static_cast<EPlugSurfaceMaterialId>(200)), nullptr);
}

TEST(CPlugSurfaceMaterialLibrary, ThreadsReadingAtOnceSeeTheSameMaterials)
{
    constexpr u32 kThreads = 8;
    // Each thread writes only its own row, so the table needs no lock.
    std::array<std::array<CPlugMaterial*, EPlugSurfaceMaterialId_Count>, kThreads> seen{};
    std::vector<std::thread> threads;
    for (u32 t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, since t moves on while the thread runs; the
        // table is captured by reference and outlives the threads.
        threads.emplace_back([&seen, t] {
            for (u32 id = 0; id < EPlugSurfaceMaterialId_Count; ++id) {
                seen[t][id] = PlugSurfaceMaterials().Default(id);
            }
        });
    }
    // All threads are joined before the rows are read, which makes their writes visible here.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (u32 t = 1; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
    }
}

}  // namespace c_plug_surface_material_test
