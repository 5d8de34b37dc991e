/*
 * Passes the seeds of QuenwickFuzzSeeds to WriteSeedCorpus and exits with 0 on success, 1 on
 * failure or 2 on a wrong argument count.
 */
#include "fuzz/support/SeedCorpus.h"

#include <cstdio>
#include <exception>

// Writes the fuzzer's seed corpus into the folder given on the command line.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    // Covers both building the seeds and the filesystem calls that throw.
    try {
        const std::vector<fuzzseed::Seed> seeds = QuenwickFuzzSeeds();
        if (!fuzzseed::WriteSeedCorpus(argv[1], seeds)) {
            std::fprintf(stderr, "cannot write the corpus in %s\n", argv[1]);
            return 1;
        }
        std::printf("%zu seeds written to %s\n", seeds.size(), argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "seed writer failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
