#include "debug_worker/worker/WorkerArguments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace quenwick::debug_worker;

TEST(ParseSimulationHorizon, AcceptsTickMultiplesWithinTheSandboxBounds)
{
    EXPECT_EQ(ParseSimulationHorizon("10"), 10U);
    EXPECT_EQ(ParseSimulationHorizon("4000"), 4000U);
    EXPECT_EQ(ParseSimulationHorizon("2147481040"), 2147481040U);
    // The standard conversion skips leading blanks and stops at the first non-digit.
    EXPECT_EQ(ParseSimulationHorizon(" 20ms"), 20U);
}

TEST(ParseSimulationHorizon, RefusesOtherHorizons)
{
    for (const char* text : {"0", "5", "15", "2147481050", "4294967296", "18446744073709551606", "-10"}) {
        try {
            ParseSimulationHorizon(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "invalid Simulation horizon") << text;
        }
    }
}

TEST(ParseSimulationHorizon, PassesTheConversionsOwnErrors)
{
    EXPECT_THROW(ParseSimulationHorizon("ten"), std::invalid_argument);
    EXPECT_THROW(ParseSimulationHorizon(""), std::invalid_argument);
    EXPECT_THROW(ParseSimulationHorizon("99999999999999999999999"), std::out_of_range);
}

}  // namespace
