/*
 * Checks which zone elements have a location, and what a reset of a sound source's parameters
 * leaves alone.
 */
#include "engine/physics/world/CHmsZone.h"
#include "engine/physics/world/CHmsZoneElem.h"

#include <gtest/gtest.h>

namespace c_hms_zone_elem_test {

TEST(CHmsZoneElem, OnlyLocatedElementsReportALocation)
{
    const CHmsZoneElem plain;
    EXPECT_EQ(plain.GetLocation(), nullptr);

    CHmsZone zone;
    CHmsPoc poc;
    EXPECT_EQ(poc.GetLocation()->rotation.basisY.y, 1.0f);
    GmIso4 location;
    location.SetIdentity();
    location.translation = {1.0f, 2.0f, 3.0f};
    // Binding to a zone stores the pose but leaves the element off; switching on is a separate
    // step.
    poc.SetZone(&zone, location);
    EXPECT_EQ(poc.Zone(), &zone);
    EXPECT_EQ(poc.GetLocation()->translation.z, 3.0f);
    EXPECT_FALSE(poc.IsOn());
    poc.SwitchOn();
    EXPECT_TRUE(poc.IsOn());
}

TEST(CHmsZoneElem, SoundSourceResetKeepsThePlayingFlag)
{
    CHmsSoundSource source;
    EXPECT_EQ(source.volume, 1.0f);
    EXPECT_EQ(source.pan, 0.0f);
    source.volume = 0.2f;
    source.pitch = 3.0f;
    source.playing = true;
    // Volume 0.2 and pitch 3 both return to 1, while playing is kept, so a reset does not stop the
    // source.
    source.ResetSoundParams();
    EXPECT_EQ(source.volume, 1.0f);
    EXPECT_EQ(source.pitch, 1.0f);
    EXPECT_TRUE(source.playing);
}

}  // namespace c_hms_zone_elem_test
