/*
 * Checks which texts ParseSimulationHorizon accepts as a horizon in milliseconds, where the upper
 * bound comes from, and that everything else throws the same exception.
 */
#include "debug_worker/worker/WorkerArguments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace worker_arguments_test {

using namespace quenwick::debug_worker;

TEST(ParseSimulationHorizon, AcceptsTickMultiplesWithinTheSandboxBounds)
{
    EXPECT_EQ(ParseSimulationHorizon("10"), 10U);
    EXPECT_EQ(ParseSimulationHorizon("4000"), 4000U);
    // Leading zeros are allowed and do not switch to octal.
    EXPECT_EQ(ParseSimulationHorizon("0004000"), 4000U);
    EXPECT_EQ(ParseSimulationHorizon("2147481030"), 2147481030U);
}

TEST(ParseSimulationHorizon, TheLargestHorizonIsTheSandboxs)
{
    // The countdown, the horizon and one more tick fit the run's 31-bit clock.
    EXPECT_EQ(kMaximumHorizonMs, 2147481030U);
    EXPECT_EQ(kMaximumHorizonMs,
              vantorel::experimental::PhysicsSandboxMaximumHorizonMs(kWorkerPrestartMs, kWorkerTickMs));
    // Widening the first term makes the sum 64-bit, so it cannot wrap and pass by accident.
    EXPECT_LE(std::uint64_t{kWorkerPrestartMs} + kMaximumHorizonMs + kWorkerTickMs, 2147483647U);
}

TEST(ParseSimulationHorizon, RefusesAnythingButPlainDigitsOfATickMultipleWithinTheBounds)
{
    // 18446744073709551606 is 2^64 - 10, the value that -10 takes when wrapped to 64 bits, and
    // 4294967296 would become 0 in 32 bits. Both must be refused for their size, not after
    // wrapping.
    for (const char* text : {"0", "5", "15", "2147481040", "2147481050", "4294967296", "18446744073709551606",
                             "99999999999999999999999", "-10", "+10", " 10", "10 ", "10abc", "10ms", "10.5", "1e3",
                             "0x10", "ten", ""}) {
        try {
            // A normal return is recorded as a failure and the loop goes on. An exception of
            // another type is not caught here and fails the test.
            ParseSimulationHorizon(text);
            ADD_FAILURE() << "'" << text << "' was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "invalid Simulation horizon") << text;
        }
    }
}

}  // namespace worker_arguments_test
