/*
 * Gives RunSearch requests that cannot run and compares the exact text of each failure. The base
 * request names a pack directory that does not exist, so a refused request fails with its own
 * reason and an accepted one fails later, at opening the packs. RunFailure turns either outcome
 * into one string whose prefix tells them apart. The other tests hold the horizon bound to what
 * the sandbox accepts and inspect the adjusted request that CheckSearchRequest returns.
 */
#include "search/driver/SearchRequestCheck.h"

#include "search/driver/RunSearch.h"
#include "search/SearchGame.h"
#include "search/registry/SearchRegistries.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quenwick::test {
namespace search_request_check_test {

// Every check comes before any file is touched: the packs directory does not exist.
SearchRequest Unopenable()
{
    return SearchRequest((SearchGame::Get().Root() / "no such packs").string(), "no such replay");
}

// The prefix marks a std::invalid_argument, which separates a refused request from a later
// failure, whose message comes back bare.
std::string RunFailure(const SearchRequest& request)
{
    // std::invalid_argument derives from std::exception, so its handler has to stand first or the
    // prefix would be lost.
    try {
        RunSearch(request, nullptr);
    } catch (const std::invalid_argument& error) {
        return std::string("invalid argument: ") + error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

TEST(SearchRequestCheck, RefusesARequestThatCannotRunWithItsReason)
{
    const std::string horizon =
        "invalid argument: Simulation horizon must be between 10 and 2147481030 ms and aligned to 10 ms";
    struct Case {
        const char* what;
        std::function<void(SearchRequest&)> change;
        std::string expected;
    };
    // Horizons 5 and 15 are off the 10 ms grid, 0 is on it but too short, and 2147481040 is one
    // tick above the limit. The plan case keeps the 6000 ms horizon and moves the end of the
    // target's window to 9000.
    const std::vector<Case> cases = {
        {"unknown algorithm before an empty pipeline",
         [](SearchRequest& r) {
             // Both faults are present at once, and the expected text names the algorithm, which
             // pins the order of the two checks.
             r.searchAlgorithm.id = "nope";
             r.modifierPasses.clear();
         },
         "invalid argument: unknown search algorithm: nope"},
        {"empty pipeline", [](SearchRequest& r) { r.modifierPasses.clear(); },
         "invalid argument: modifier pipeline must contain at least one pass"},
        {"unknown target", [](SearchRequest& r) { r.evaluationTarget.id = "nope"; },
         "invalid argument: unknown evaluation target: nope"},
        {"horizon 0", [](SearchRequest& r) { r.simulationHorizonMs = 0; }, horizon},
        {"horizon 5", [](SearchRequest& r) { r.simulationHorizonMs = 5; }, horizon},
        {"horizon 15", [](SearchRequest& r) { r.simulationHorizonMs = 15; }, horizon},
        {"horizon too long", [](SearchRequest& r) { r.simulationHorizonMs = 2147481040; }, horizon},
        {"algorithm setting", [](SearchRequest& r) { r.searchAlgorithm.settings["autoPromoteBest"] = "TRUE"; },
         "invalid argument: auto-promote best must be true or false"},
        {"target setting", [](SearchRequest& r) { r.evaluationTarget.settings["bogus"] = "1"; },
         "invalid argument: unknown setting: bogus"},
        {"unknown modifier", [](SearchRequest& r) { r.modifierPasses.push_back({"nope", {}}); },
         "invalid argument: unknown modifier: nope"},
        {"modifier setting", [](SearchRequest& r) { r.modifierPasses[0].settings["seed"] = "x"; },
         "invalid argument: random steering window or seed is invalid"},
        {"plan past the horizon", [](SearchRequest& r) { r.evaluationTarget.settings["maxTimeMs"] = "9000"; },
         "invalid argument: evaluation plan [1010, 9000] ms does not fit the Simulation horizon of 6000 ms"},
        {"no CPU worker",
         [](SearchRequest& r) {
             r.backend = SearchBackend::MultiThreadedCpu;
             // 0 here and 257 in the next case lie one step outside the accepted range of 1 to
             // 256.
             r.concurrency = 0;
         },
         "invalid argument: CPU worker count must be between 1 and 256"},
        {"too many CPU workers",
         [](SearchRequest& r) {
             r.backend = SearchBackend::MultiThreadedCpu;
             r.concurrency = 257;
         },
         "invalid argument: CPU worker count must be between 1 and 256"},
        {"an alias on CPU workers",
         [](SearchRequest& r) {
             r.backend = SearchBackend::MultiThreadedCpu;
             // The id is a known one, since the message is not that of an unknown algorithm. It is
             // the backend that turns it down.
             r.searchAlgorithm.id = "serial-brute-force";
         },
         "invalid argument: multi-threaded CPU does not support search algorithm: serial-brute-force"},
    };
    for (const Case& c : cases) {
        // A fresh request per case keeps one change from leaking into the next.
        SearchRequest request = Unopenable();
        c.change(request);
        EXPECT_EQ(RunFailure(request), c.expected) << c.what;
    }
}

TEST(SearchRequestCheck, TheLongestAndShortestHorizonsPass)
{
    // Both limits are themselves allowed.
    for (const std::uint32_t horizonMs : {10u, 2147481030u}) {
        SearchRequest request = Unopenable();
        request.simulationHorizonMs = horizonMs;
        // The default target's window starts at 1010 ms and could not fit a 10 ms horizon, so a
        // target whose plan passes at both limits takes its place.
        request.evaluationTarget = {"precise-finish-time", {}};
        // Reaching the missing directory is the proof that the checks let the request through.
        EXPECT_TRUE(RunFailure(request).starts_with("opening pack directory failed: ")) << horizonMs;
    }
}

// The check's bound is the sandbox's own: its longest horizon makes one of
// the search's sandboxes, and one tick more would not.
TEST(SearchRequestCheck, TheLongestHorizonIsOneTheSandboxTakes)
{
    for (const auto& [horizonMs, creates] :
         {std::pair{kSearchMaximumHorizonMs, true}, std::pair{kSearchMaximumHorizonMs + kSearchTickMs, false}}) {
        // The source is moved into the sandbox, so each horizon opens its own.
        vantorel::Result<vantorel::AssetSource> source =
            vantorel::OpenInstalledPackDirectory(SearchGame::Get().PacksDirectory());
        ASSERT_TRUE(source);
        const auto sandbox = vantorel::experimental::CreatePhysicsSandbox(
            std::move(source).Value(), SearchSandboxOptions(SearchBackend::Reference, horizonMs, false));
        EXPECT_EQ(static_cast<bool>(sandbox), creates) << horizonMs;
    }
}

TEST(SearchRequestCheck, APassRunsWithItsTimesLoweredToTheHorizon)
{
    SearchRequest request = Unopenable();
    // 9000 ms lies past the request's horizon of 6000 ms, yet for a modifier this is lowered and
    // not refused.
    request.modifierPasses[0].settings["maxTimeMs"] = "9000";
    request.modifierPasses.push_back({"input-deletion", FindInputMutator("input-deletion")->defaultSettings});
    const CheckedSearchRequest checked = CheckSearchRequest(request);
    // The last tick before the horizon: 6000 - 10 = 5990.
    EXPECT_EQ(checked.request.modifierPasses[0].settings.at("maxTimeMs"), "5990");
    EXPECT_EQ(checked.request.modifierPasses[0].id, "random-steering");
    EXPECT_EQ(checked.request.modifierPasses.size(), 2u);
    EXPECT_EQ(checked.algorithm, FindSearchAlgorithm("basic-brute-force"));
    EXPECT_EQ(checked.target, FindEvaluationTarget("velocity"));
    // The lowering happens on the returned request; the caller's own keeps the 9000 it was given.
    EXPECT_EQ(request.modifierPasses[0].settings.at("maxTimeMs"), "9000");
}

}  // namespace search_request_check_test
}  // namespace quenwick::test
