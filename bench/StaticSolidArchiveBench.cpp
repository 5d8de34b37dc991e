/*
 * Benchmarks two parts of reading static solids: decoding a whole encrypted body, and looking up
 * chunk kinds. For the first, a synthetic file is optionally compressed, then encrypted, and
 * described by a body range; the loop then undoes those steps and parses the result. The second
 * needs no file and runs over a fixed table of id pairs.
 */
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/chunks/ArchiveChunkKind.h"
#include "format/static_solid/loading/StaticSolidNodeDecoding.h"
#include "support/pack/PackWriter.h"
#include "support/static_solid/StaticSolidFixtures.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// A fixed-body root with the given number of inline nodes, each carrying
// padding, so the stream feeds its cipher throughout the body.
solidtest::StaticSolidFile WideTree(u32 nodes, u32 paddingPerNode)
{
    // Inline nodes are numbered from 1 up to and including nodes.
    std::vector<solidtest::FixedBodyNode> children;
    for (u32 i = 1; i <= nodes; ++i) {
        children.push_back(solidtest::FixedBodyNode{i, {}, false, false, paddingPerNode});
    }
    return solidtest::FixedBodyFile(children, nodes);
}

// Deciphering, inflating and parsing one stored body the way the archive
// loader does, with the feeds of every inline node.
void DecodeAndParseEncryptedBody(benchmark::State& state)
{
    const bool compressed = state.range(0) != 0;
    const solidtest::StaticSolidFile file = WideTree(static_cast<u32>(state.range(1)), 2000);
    const testpack::PackKey key = testpack::MakePackKey(21);
    const std::vector<u8> payload = compressed ? testpack::ZlibCompress(file.bytes) : file.bytes;
    // Feeds are placed with both the file and the payload at hand, since compression changes the
    // bytes that the cipher runs over. The payload must therefore be final before this call.
    const std::vector<u8> stored = testpack::EncryptPackPayloadWithFeeds(
        key, {3, 1, 4, 1, 5, 9, 2, 6}, payload, solidtest::PlaceStaticSolidFeeds(file, payload, compressed));

    DodoFormat::PackEntryBodyRange node;
    node.classId = 0x09005000u;
    node.compressed = compressed;
    node.encrypted = true;
    node.uncompressedSize = static_cast<u32>(file.bytes.size());
    // An uncompressed body records a compressed size of 0; its length is then given by
    // uncompressedSize, while storedSize counts the encrypted bytes in both cases.
    node.compressedSize = compressed ? static_cast<u32>(payload.size()) : 0;
    node.storedSize = static_cast<u32>(stored.size());
    const DodoFormat::ArchiveMemorySpan span = DodoFormat::ArchiveMemorySpan::From(stored.data(), node.storedSize);
    for (auto _ : state) {
        // Archive and body buffer are new in each iteration, so no decode can build on the result
        // of an earlier one.
        DodoFormat::StaticSolidArchive archive;
        DodoFormat::ArchiveBodyBuffer body;
        if (!DodoFormat::DecodeAndParseNode(key.data(), node, span, &archive, nullptr, 0, &body, nullptr)) {
            state.SkipWithError("the body did not parse");
            break;
        }
        benchmark::DoNotOptimize(body.Data());
    }
    // Throughput counts the bytes of the plain file, not the stored ones, so compressed and
    // uncompressed runs are measured against the same output.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.bytes.size()));
}
// The product gives four runs: 16 and 256 nodes, each without and with compression.
BENCHMARK(DecodeAndParseEncryptedBody)->ArgsProduct({{0, 1}, {16, 256}})->ArgNames({"compressed", "nodes"});

// The chunk-kind lookup runs once per chunk of every node.
void ClassifyChunks(benchmark::State& state)
{
    // Five pairs share the upper five hex digits between class and chunk, one of them with equal
    // ids; in the other three the chunk id has a different prefix.
    const std::array<std::pair<u32, u32>, 8> pairs = {{{0x09005000u, 0x0A005001u}, {0x0904F000u, 0x0A00F010u},
        {0x0A029000u, 0x0A029069u}, {0x09011000u, 0x0901101Au}, {0x0A02B000u, 0x0A060000u},
        {0x03036000u, 0x03036002u}, {0x12345000u, 0x12345000u}, {0x0903A000u, 0x0903A011u}}};
    for (auto _ : state) {
        for (const auto& [classId, chunkId] : pairs) {
            benchmark::DoNotOptimize(DodoFormat::ClassifyArchiveChunk(classId, chunkId));
        }
    }
    // One iteration makes eight lookups, so the item rate is per lookup, not per pass over the
    // table.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pairs.size()));
}
BENCHMARK(ClassifyChunks);

}  // namespace
