#include "fuzz/support/SeedCorpus.h"

#include <fstream>
#include <string>

namespace fuzzseed {

bool WriteSeedCorpus(const std::filesystem::path& folder, const std::vector<Seed>& seeds)
{
    // Deletes the whole folder tree first; failures here throw instead of returning false.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
        // Bytes go out unchanged, since binary mode prevents newline translation.
        out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        if (!out) {
            return false;
        }
    }
    return true;
}

}  // namespace fuzzseed
