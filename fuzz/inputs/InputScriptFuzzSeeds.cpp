/*
 * Turns text scripts into seeds by copying their characters without a terminating null. Besides
 * well-formed lines they hold mixed case, tabs, CRLF endings and a steer command without a value.
 */
#include "fuzz/support/SeedCorpus.h"

#include <string>
#include <vector>

// Scripts that use every command, switch, comment form and time form.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    // The last script's time, taken as seconds, is 2147483630 ms, 17 below the largest signed
    // 32-bit value.
    const std::vector<std::string> scripts = {
        "0.00 press up\n1.23 steer -65536\n2.50 rel up\n",
        "# a drive\r\n0 press up // go\n0.5 gas 32768\n1.000 press left\n1.1 release left\n",
        "1.00 press down\n1.00 rel down\n2 press right\n3.00 press enter\n4.00 steer 00065536\n",
        "\t 12.34  STEER\t-1 \r\n\n\n1.00 Press Enter",
        "1.00 steer",
        "2147483.63 gas 1",
    };
    std::vector<fuzzseed::Seed> seeds;
    for (const std::string& script : scripts) {
        seeds.emplace_back(script.begin(), script.end());
    }
    return seeds;
}
