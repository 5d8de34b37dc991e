/*
 * Checks the default settings of a sound, and that a video sound holds either a still image or a
 * video, not both at once.
 */
#include "engine/resources/image/CPlugFileVideo.h"
#include "engine/sound/CPlugSound.h"

#include <gtest/gtest.h>

namespace c_plug_sound_test {

TEST(CPlugSound, Defaults)
{
    const CPlugSound sound;
    EXPECT_EQ(sound.mode, CPlugSound::Spatial);
    EXPECT_EQ(sound.volume, 0.5f);
    EXPECT_TRUE(sound.looping);
    EXPECT_EQ(sound.referenceDistance, 10.0f);
    EXPECT_EQ(sound.outsideConeAngle, 360u);
    EXPECT_EQ(sound.airAbsorptionFactor, 1.0f);
    EXPECT_TRUE(sound.audioId.IsInvalid());
}

TEST(CPlugSound, AVideoImageReplacesTheStillImageAndBack)
{
    CPlugSoundVideo sound;
    const CMwNodRef<CPlugFileImg> still = MakeMwNod<CPlugFileImg>();
    const CMwNodRef<CPlugFileVideo> video = MakeMwNod<CPlugFileVideo>();
    sound.SetImage(still.Get());
    EXPECT_EQ(sound.StillImage(), still.Get());
    EXPECT_EQ(sound.VideoFileImage(), nullptr);
    sound.SetImage(video.Get());
    EXPECT_EQ(sound.VideoFileImage(), video.Get());
    EXPECT_EQ(sound.StillImage(), nullptr);
    // The one reference left is the test's own, so the sound no longer holds the image that was
    // replaced.
    EXPECT_EQ(still->RefCount(), 1u);
}

}  // namespace c_plug_sound_test
