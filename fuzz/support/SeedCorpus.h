#pragma once

#include "engine/core/Types.h"

#include <filesystem>
#include <vector>

namespace fuzzseed {

using Seed = std::vector<u8>;

// Replaces the folder's contents with the seeds, as seed-0, seed-1, ...; a
// fuzz run then starts from them and not from what an earlier run added.
// False when a file cannot be written.
bool WriteSeedCorpus(const std::filesystem::path& folder, const std::vector<Seed>& seeds);

}  // namespace fuzzseed

// Defined by a seed writer that leaves main to quenwick_fuzz_seed_main.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds();
