#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmNat3.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "support/pack/PackWriter.h"

#include <cstddef>
#include <string>
#include <vector>

namespace decorationtest {

// Decorations here live in a pack named Deco, and the map that names them is
// of mood "Mood", collection "Coll" and author "Auth".
inline constexpr const char* PackName = "Deco";

// The identity header chunk of a decoration file, as its user data.
std::vector<u8> IdentityUserData(const char* mood, const char* collection, const char* author);
// A decoration whose external reference names its size file.
std::vector<u8> DecorationFile(const char* mood, const char* collection = "Coll", const char* author = "Auth");
// A size file; trailing bytes follow the end marker.
std::vector<u8> SizeFile(u32 zoneHeight, u32 y, std::size_t trailing = 0);

// Adds the decoration, its size file (unless empty) and its base scene under the folder.
void AddDecoration(testpack::PackWriter& writer, const std::string& folder, std::vector<u8> sizeFile,
                   const char* mood = "Mood", const char* collection = "Coll", const char* author = "Auth");

// A map of the given size whose decoration is of that mood, collection
// "Coll" and author "Auth"; false when the map cannot be made.
bool CreateDecorationMap(CGameCtnReplayMapInput& map, const GmNat3& size = {32, 40, 48}, const char* mood = "Mood");

}  // namespace decorationtest
