/*
 * Checks that the time window of a modifier is cut down to a shorter horizon. The last usable time
 * is the horizon less one tick, so 3000 with a tick of 10 gives 2990; times already below it and
 * other settings stay as they are.
 */
#include "search/records/ModifierTimeSettings.h"

#include <gtest/gtest.h>

namespace quenwick {
namespace modifier_time_settings_test {

const SettingsMap kWindow{{"maxTimeMs", "5990"}, {"minTimeMs", "1000"}, {"seed", "7"}};

TEST(ModifierTimeSettings, TimesPastTheHorizonAreLoweredToItsLastMutableTick)
{
    EXPECT_EQ(ClampModifierTimeSettings(kWindow, 10, 6000), kWindow);
    EXPECT_EQ(ClampModifierTimeSettings(kWindow, 10, 3000),
              (SettingsMap{{"maxTimeMs", "2990"}, {"minTimeMs", "1000"}, {"seed", "7"}}));
    // Both ends lie past 490, so the window shrinks to a single time instead of turning around.
    EXPECT_EQ(ClampModifierTimeSettings(kWindow, 10, 500),
              (SettingsMap{{"maxTimeMs", "490"}, {"minTimeMs", "490"}, {"seed", "7"}}));
}

TEST(ModifierTimeSettings, WithoutAPositiveLimitTheTimesBecomeZero)
{
    const SettingsMap zero{{"maxTimeMs", "0"}, {"minTimeMs", "0"}, {"seed", "7"}};
    EXPECT_EQ(ClampModifierTimeSettings(kWindow, 0, 6000), zero);
    EXPECT_EQ(ClampModifierTimeSettings(kWindow, 10, 10), zero);
    // Subtracting the tick from INT64_MIN would overflow, so this case needs care before the
    // subtraction.
    EXPECT_EQ(ClampModifierTimeSettings(kWindow, 10, INT64_MIN), zero);
}

TEST(ModifierTimeSettings, OnlyPlainDigitTimesAreTouched)
{
    // The times here are a signed number and one too big for 64 bits. The other two are plain
    // digits, but under keys that are not clamped.
    const SettingsMap odd{
        {"maxTimeMs", "+9000"}, {"minTimeMs", "99999999999999999999"}, {"radiusMs", "9000"}, {"otherTimeMs", "9000"}};
    EXPECT_EQ(ClampModifierTimeSettings(odd, 10, 6000), odd);
    EXPECT_EQ(ClampModifierTimeSettings({{"seed", "1"}}, 10, 6000), (SettingsMap{{"seed", "1"}}));
}

}  // namespace modifier_time_settings_test
}  // namespace quenwick
