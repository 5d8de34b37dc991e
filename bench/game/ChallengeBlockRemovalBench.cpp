#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A map of `count` one-square roads of which all but one in eight are
// removed: one at a time (the list searched and shifted per block) against
// all of them in one pass.
struct RemovalMap {
    CMwNodRef<CGameCtnChallenge> challenge;
    std::vector<CGameCtnBlock*> dropped;
};

RemovalMap MakeRemovalMap(CGameCtnBlockInfo& road, u32 count)
{
    RemovalMap map{MakeMwNod<CGameCtnChallenge>(), {}};
    for (u32 i = 0; i < count; ++i) {
        CGameCtnBlock* block = map.challenge->AddLoadedBlock(MakeMwNod<CGameCtnBlock>(
            &road, GmNat3{i % 256, 1, (i / 256) % 256}, ECardinalDir::North,
            BlockPlacementState::Create(0, std::nullopt, BlockMobilFamily::Air, true, false,
                                        BlockPlacementSource::Primary),
            nullptr));
        map.challenge->AddBlockToAddList(block);
        if (i % 8 != 0) {
            map.dropped.push_back(block);
        }
    }
    return map;
}

void BM_ChallengeBlockRemoval(benchmark::State& state)
{
    CMwNodRef<CGameCtnBlockInfo> road = MakeMwNod<CGameCtnBlockInfo>();
    road->ConfigurePlacement(EBlockType::Road, false, BlockPlacementSource::Primary);
    road->AddBlock(GmNat3{}, 0, 0, BlockMobilFamily::Air);
    const bool together = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemovalMap map = MakeRemovalMap(*road, static_cast<u32>(state.range(0)));
        state.ResumeTiming();
        if (together) {
            benchmark::DoNotOptimize(map.challenge->RemoveBlocks(map.dropped));
        } else {
            for (CGameCtnBlock* block : map.dropped) {
                benchmark::DoNotOptimize(map.challenge->RemoveBlock(block));
            }
        }
        state.PauseTiming();
        map = RemovalMap{};
        state.ResumeTiming();
    }
}
// Alternated, so that both ways meet the same machine load.
BENCHMARK(BM_ChallengeBlockRemoval)
    ->Args({2500, 0})
    ->Args({2500, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({0x20000, 1})
    ->ArgNames({"blocks", "together"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
