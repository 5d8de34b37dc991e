/*
 * Writes minimal decoration, size and scene files and places them together in one pack folder. The
 * decoration file refers to its size file by name, and the size file to its scene, so the names
 * AddDecoration uses must match those references. The identity strings go into the decoration's
 * header data, and CreateDecorationMap makes a map that names the same collection and author by
 * default.
 */
#include "support/assets/DecorationFiles.h"

#include "support/gbx/GbxWriter.h"

namespace decorationtest {

namespace decoration_files_detail {

std::vector<u8> PlainGbx(u32 classId)
{
    gbxtest::GbxWriter writer;
    writer.SetClassId(classId);
    writer.Body().End();
    return writer.Build();
}

void Add(testpack::PackWriter& writer, std::string name, std::vector<u8> bytes, u32 classId)
{
    testpack::PackFileOptions options;
    options.classId = classId;
    writer.AddFile(std::move(name), std::move(bytes), options);
}

}  // namespace decoration_files_detail

std::vector<u8> IdentityUserData(const char* mood, const char* collection, const char* author)
{
    // The ids go into a writer of their own because their byte size has to be written ahead of
    // them.
    gbxtest::ChunkWriter ids;
    ids.Id(mood).Id(collection).Id(author);
    gbxtest::ChunkWriter user;
    user.U32(1).U32(0x0301A003).U32(ids.Size()).Bytes(ids.Data());
    return user.Data();
}

std::vector<u8> DecorationFile(const char* mood, const char* collection, const char* author)
{
    gbxtest::GbxWriter writer;
    writer.SetClassId(0x03038000).SetUserData(IdentityUserData(mood, collection, author));
    writer.AddExternalReference(1, "Deco.TMDecorationSize.Gbx", 0, 1);
    writer.Body().End();
    return writer.Build();
}

std::vector<u8> SizeFile(u32 zoneHeight, u32 y, std::size_t trailing)
{
    gbxtest::GbxWriter writer;
    writer.SetClassId(0x0303B000);
    writer.AddExternalReference(1, "Base.Scene.Gbx", 0, 1);
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(0x0303B000);
    for (int i = 0; i < 5; ++i) {
        body.U32(0);
    }
    // With y at 40, the values 32, y and 48 equal the default map size of CreateDecorationMap.
    body.U32(0x0303B001).U32(zoneHeight).U32(32).U32(y).U32(48).U32(1).End();
    for (std::size_t i = 0; i < trailing; ++i) {
        body.U8(0);
    }
    return writer.Build();
}

void AddDecoration(testpack::PackWriter& writer, const std::string& folder, std::vector<u8> sizeFile, const char* mood,
                   const char* collection, const char* author)
{
    decoration_files_detail::Add(writer, folder + "\\Deco.Gbx", DecorationFile(mood, collection, author), 0x03038000);
    // Empty bytes leave the size file out while the decoration still refers to it, which gives a
    // pack with a missing size file.
    if (!sizeFile.empty()) {
        decoration_files_detail::Add(writer, folder + "\\Deco.TMDecorationSize.Gbx", std::move(sizeFile), 0x0303B000);
    }
    decoration_files_detail::Add(writer, folder + "\\Base.Scene.Gbx", decoration_files_detail::PlainGbx(0x0A003000),
                                 0x0A003000);
}

bool CreateDecorationMap(CGameCtnReplayMapInput& map, const GmNat3& size, const char* mood)
{
    // Collection and author are fixed, so a caller can vary just the size and the mood.
    return CGameCtnReplayMapInput::Create(size, {}, CGameCtnReplayMapIdentifier(mood),
                                          CGameCtnReplayMapIdentifier("Coll"), CGameCtnReplayMapIdentifier("Auth"), {},
                                          &map);
}

}  // namespace decorationtest
