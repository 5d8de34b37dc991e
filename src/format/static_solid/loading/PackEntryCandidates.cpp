/*
 * Filters a pack's file table down to the entries that can become archive nodes, and looks them up
 * by path. An entry is picked by its class id, and a solid also by its folder; those picked are
 * described in file order with their index in the pack. Each failure return empties the list
 * first, so a caller is not left with a partial one.
 */
#include "format/static_solid/loading/PackEntryCandidates.h"

#include "format/archive/ids/GameIds.h"
#include "format/archive/ids/PlugIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/pack/CPlugFilePack.h"
#include "format/static_solid/body/PackEntryBodyRange.h"

#include <limits>
#include <new>

namespace DodoFormat {

namespace pack_entry_candidates_detail {

bool IsPackEntryCandidate(u32 classId, std::string_view fullName)
{
    switch (classId) {
    case PlugIds::Solid::ClassId:
        return fullName.find("\\Media\\Solid\\") != std::string_view::npos;
    case PlugIds::Surface::ClassId:
    case PlugIds::OptionalScene::ClassId:
    case SceneIds::BaseScene::ClassId:
    case GameIds::Decoration::ClassId:
    case GameIds::DecorationSize::ClassId:
        return true;
    default:
        return false;
    }
}

}  // namespace pack_entry_candidates_detail

bool ListPackEntryCandidates(const CPlugFilePack& pack, PackEntryCandidateList& candidates)
{
    candidates.clear();
    const std::vector<PackFileEntry>& files = pack.Files();
    char fullName[PackEntryBodyRange::MaxNameLength + 1];
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const PackFileEntry& entry = files[i];
            // The name is fetched before the class is looked at, so one name that does not fit
            // fails the whole listing, even for an entry that would have been skipped.
            if (!pack.GetFileFullName(entry, fullName, sizeof fullName)) {
                candidates.clear();
                return false;
            }
            if (!pack_entry_candidates_detail::IsPackEntryCandidate(entry.classId, fullName)) {
                continue;
            }
            if (candidates.size() >= std::numeric_limits<u32>::max()) {
                candidates.clear();
                return false;
            }
            PackEntryCandidate candidate;
            if (!candidate.Describe(entry, static_cast<u32>(i), static_cast<u32>(i + 1), fullName, fullName)) {
                candidates.clear();
                return false;
            }
            candidate.entryFlags = static_cast<u32>(entry.flags);
            candidates.push_back(std::move(candidate));
        }
    } catch (const std::bad_alloc&) {
        candidates.clear();
        return false;
    }
    return !candidates.empty();
}

const PackEntryCandidate* FindPackEntryCandidate(const PackEntryCandidateList& candidates, std::string_view name)
{
    if (name.empty()) {
        return nullptr;
    }
    // The scan runs in file order, so the earliest of several equal paths wins. The returned
    // pointer goes into the list and must not be kept once the list is cleared or grows.
    for (const PackEntryCandidate& candidate : candidates) {
        if (candidate.path == name) {
            return &candidate;
        }
    }
    return nullptr;
}

}  // namespace DodoFormat
