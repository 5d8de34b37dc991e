/*
 * Builds the files of a vehicle pack as bytes and adds them to a pack writer. The Build functions
 * each turn a spec into one payload, and VehiclePackContent holds the finished payloads.
 * AddVehicleFiles first writes a root file that references the nodes by index, then the nodes
 * themselves, then the cameras. The NodeFiles table gives order, path and class id to both steps,
 * so references and files match. Overrides in the specs allow sizes, counts and references that
 * disagree with the content.
 */
#include "support/vehicle/VehiclePackFiles.h"

#include "support/gbx/GbxWriter.h"

namespace vehicletest {

// The fields written before the ID bytes add up to 3 + 5 + 10 = 18 bytes. The pixels are appended
// without a check against width, height and depth, so a short or long image can be built.
std::vector<u8> BuildTga(u16 width, u16 height, u8 bitsPerPixel, const std::vector<u8>& pixels, u8 imageType,
                         u8 idLength)
{
    gbxtest::ChunkWriter out;
    out.U8(idLength).U8(0).U8(imageType);
    out.U16(0).U16(0).U8(0);  // no colour map
    // In the TGA format, 0x20 in the last byte means that the rows run from top to bottom.
    out.U16(0).U16(0).U16(width).U16(height).U8(bitsPerPixel).U8(0x20);
    for (u8 i = 0; i < idLength; ++i) {
        // The ID bytes count up from 0xE0, so a reader that doesn't skip them picks up
        // recognisable values as its first pixels.
        out.U8(static_cast<u8>(0xE0 + i));
    }
    out.Bytes(pixels);
    return out.Data();
}

std::vector<u8> PatternPixels(u32 width, u32 height, u32 bytesPerPixel)
{
    // Widening the first factor makes the whole product std::size_t, so it isn't computed in 32
    // bits.
    std::vector<u8> pixels(static_cast<std::size_t>(width) * height * bytesPerPixel);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The multiple of 7 alone would repeat every 256 bytes. The second term shifts it by one
        // every 251 bytes, so byte 0 is 0 but byte 256 is 1, and data read from a wrong offset is
        // easier to notice.
        pixels[i] = static_cast<u8>((i * 7 + i / 251) & 0xFF);
    }
    return pixels;
}

std::vector<u8> BuildInitialParametersFile(const InitialParametersSpec& spec)
{
    gbxtest::GbxWriter writer;
    writer.SetClassId(0x0A02B000u);
    gbxtest::ChunkWriter& body = writer.Body();
    // The filler stands before the chunk id, so the chunk's offset moves with fillerSize.
    for (u32 i = 0; i < spec.fillerSize; ++i) {
        body.U8(0x5A);
    }
    body.U32(0x0A02B00Cu).Real(spec.linearSpeedCap).Real(spec.reverseGearSpeedThreshold);
    for (const float value : spec.center) {
        body.Real(value);
    }
    for (const float value : spec.halfExtents) {
        body.Real(value);
    }
    body.End();
    // These bytes follow the end marker. With a trailingSize of 0 the chunk is the last thing in
    // the body.
    for (u32 i = 0; i < spec.trailingSize; ++i) {
        body.U8(0);
    }
    return writer.Build();
}

VehicleMaterialSetSpec MakeMaterialSet(u32 count)
{
    VehicleMaterialSetSpec spec;
    for (u32 i = 0; i < count; ++i) {
        VehicleMaterialSpec material;
        material.nodeIndex = i + 1;
        // Natural ids start again after 30, so material 31 has id 0 like the first one. The period
        // still tells them apart: 0.5 against 31.5.
        material.naturalId = static_cast<u8>(i % 31);
        material.periodX = static_cast<float>(i) + 0.5f;
        spec.materials.push_back(material);
    }
    return spec;
}

std::vector<u8> BuildMaterialSetFile(const VehicleMaterialSetSpec& spec)
{
    gbxtest::GbxWriter writer;
    writer.SetClassId(0x01026000u);
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(0x01026000u).U32(0x0A031000u).U32(1).U32(spec.fourthHeaderWord);
    // The override changes only the written count; the loop still writes every material of the
    // spec.
    body.U32(spec.countOverride.value_or(static_cast<u32>(spec.materials.size())));
    for (const VehicleMaterialSpec& m : spec.materials) {
        body.U32(m.nodeIndex).U32(m.classId);
        if (!m.skippable.empty()) {
            body.U32(0x0A031099u).U32(gbxtest::ChunkWriter::SkipMarker);
            // The size override changes only the size word. The bytes after it keep their real
            // length, so the two can be made to disagree.
            body.U32(m.skipSizeOverride.value_or(static_cast<u32>(m.skippable.size()))).Bytes(m.skippable);
        }
        // The list decides what is written: a repeated id writes its chunk twice, and a missing
        // one leaves it out. An id without a case writes just the id, with no payload.
        for (const u32 chunk : m.chunkOrder) {
            body.U32(chunk);
            switch (chunk) {
            case 0x0A031004u:
                body.U32(m.textureReference).Real(m.periodX).Real(m.periodZ);
                break;
            case 0x0A031005u:
                for (const float value : m.blendStored) {
                    body.Real(value);
                }
                break;
            case 0x0A03100Eu:
                body.U8(m.naturalId).Real(m.speedScale).Real(m.depthMax);
                break;
            case 0x0A03100Fu:
                body.Real(m.feedbackDivisor).Real(m.feedbackScale);
                break;
            default:
                break;
            }
        }
        // This ends one material node; the End after the loop ends the set, and the trailing bytes
        // come after both.
        body.End();
    }
    body.End();
    body.Bytes(spec.trailing);
    return writer.Build();
}

std::array<WheelSpec, 4> DefaultWheels()
{
    // The two numbers are equal in each row, so this table can't reveal a reader that swaps
    // killsLateral and axle. A test for that needs its own wheels.
    return {{{1, 1, "FLSurf"}, {1, 1, "FRSurf"}, {0, 0, "RRSurf"}, {0, 0, "RLSurf"}}};
}

std::vector<u8> BuildWheelSettingsFile(const std::array<WheelSpec, 4>& wheels, u32 count)
{
    gbxtest::GbxWriter writer;
    writer.SetClassId(0x0A039000u);
    gbxtest::ChunkWriter& body = writer.Body();
    // The count is written as given, but four wheels always follow, even with a count of 3.
    body.U32(0x0A039005u).U32(count);
    for (const WheelSpec& wheel : wheels) {
        body.U32(wheel.killsLateral).U32(wheel.axle).Id(wheel.name);
    }
    body.End();
    return writer.Build();
}

namespace vehicle_pack_files_detail {

// One referenced file. The folder is relative to "Vehicles\", and the class id is used in the
// pack's file table and for a generated empty file.
struct NodeFile {
    const char* folder;
    const char* name;
    u32 classId;
};

// Graph order after the root.
constexpr std::array<NodeFile, 7> NodeFiles = {{
    {"Car", "Car.InitParams.Gbx", 0x0A02B000u},
    {"Car", "Car.Solid.Gbx", 0x09005000u},
    {"Car", "Car.Tuning.Gbx", 0x0A030000u},
    {"Car\\Materials", "Car.Materials.Gbx", 0x01026000u},
    {"Car", "Car.Wheels.Gbx", 0x0A039000u},
    {"Car\\Materials", "FakeContact.Texture.Gbx", 0x09011000u},
    {"Car\\Materials", "FakeContact.tga", 0x09023000u},
}};

std::vector<u8> PlainGbx(u32 classId)
{
    gbxtest::GbxWriter writer;
    writer.SetClassId(classId);
    writer.Body().End();
    return writer.Build();
}

}  // namespace vehicle_pack_files_detail

std::string VehicleNodePath(u32 index)
{
    // The index starts at 1: 4 gives "Vehicles\Car\Materials\Car.Materials.Gbx". An index of 0
    // wraps around to a huge number, so at() throws for it just as it does for 8.
    const vehicle_pack_files_detail::NodeFile& file = vehicle_pack_files_detail::NodeFiles.at(index - 1);
    return std::string("Vehicles\\") + file.folder + "\\" + file.name;
}

void AddVehicleFiles(testpack::PackWriter& writer, const VehiclePackContent& content)
{
    // The root references every node file from the folder above its own.
    gbxtest::GbxWriter root;
    root.SetClassId(0x0301C000u);
    root.SetAncestorLevel(1);
    const u32 car = root.AddFolderPath("Car");
    const u32 materials = root.AddFolderPath("Car\\Materials");
    for (u32 i = 0; i < vehicle_pack_files_detail::NodeFiles.size(); ++i) {
        const bool inMaterials = std::string(vehicle_pack_files_detail::NodeFiles[i].folder) == "Car\\Materials";
        // Node indexes in the root begin at 2, so the seven files take 2 to 8. VehicleNodePath and
        // omittedNode number the same files 1 to 7.
        root.AddExternalReference(i + 2, vehicle_pack_files_detail::NodeFiles[i].name, inMaterials ? materials : car,
                                  1);
    }
    // The folder is added only when there are cameras, so a root without them has no entry for it.
    if (!content.cameras.empty()) {
        const u32 cameras = root.AddFolderPath("Car\\Cameras");
        for (u32 i = 0; i < content.cameras.size(); ++i) {
            // Cameras continue after the seven files, the first one at 7 + 2 = 9. The reference is
            // written even when inPack is false.
            root.AddExternalReference(static_cast<u32>(vehicle_pack_files_detail::NodeFiles.size()) + 2 + i,
                                      content.cameras[i].name, cameras, 1);
        }
    }
    root.Body().End();
    testpack::PackFileOptions rootOptions;
    rootOptions.classId = 0x0301C000u;
    writer.AddFile(VehicleRootPath, root.Build(), rootOptions);

    // The slots must stay in the order of NodeFiles. A null slot has no payload in the content and
    // gets an empty file, unless the solid takes it. The pointers refer into content and are used
    // only during this call.
    const std::array<const std::vector<u8>*, 7> payloads = {
        &content.initialParameters, nullptr, &content.tuning, &content.materials, &content.wheels, nullptr,
        &content.texture,
    };
    for (u32 i = 0; i < vehicle_pack_files_detail::NodeFiles.size(); ++i) {
        // Only the file is left out; the root above already references it. A value of 0 matches no
        // file, as i + 1 starts at 1.
        if (content.omittedNode == i + 1) {
            continue;
        }
        // The solid takes a null slot whose class id equals its own. If its class matches neither,
        // both slots get an empty file and the solid isn't written.
        if (payloads[i] == nullptr && content.solid.has_value() &&
            vehicle_pack_files_detail::NodeFiles[i].classId == content.solid->classId) {
            solidtest::AddStaticSolidFile(writer, VehicleNodePath(i + 1), *content.solid);
            continue;
        }
        testpack::PackFileOptions options;
        options.classId = vehicle_pack_files_detail::NodeFiles[i].classId;
        writer.AddFile(VehicleNodePath(i + 1),
                       payloads[i] != nullptr
                           ? *payloads[i]
                           : vehicle_pack_files_detail::PlainGbx(vehicle_pack_files_detail::NodeFiles[i].classId),
                       options);
    }
    for (const VehicleCameraFile& camera : content.cameras) {
        if (!camera.inPack) {
            continue;
        }
        testpack::PackFileOptions options;
        options.classId = camera.classId;
        // The bytes are stored as given. classId goes only into the options for the pack, so it
        // can differ from what the bytes say.
        writer.AddFile("Vehicles\\Car\\Cameras\\" + camera.name, camera.bytes, options);
    }
}

}  // namespace vehicletest
