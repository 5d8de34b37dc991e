#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/settings/SettingsMap.h"
#include "search/evaluation/CarPosition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

// An axis-aligned box in world metres, bounds included.
struct VolumeBox {
    double minX = 0.0;
    double minY = 0.0;
    double minZ = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    double maxZ = 0.0;

    vantorel::simulation::gpu_kernels::ScoreBox Measured() const;
    bool Contains(const WorldPoint& point) const;
    // Where a segment from outside first touches the box, in [0, 1].
    std::optional<double> EntryParameter(const WorldPoint& from, const WorldPoint& to) const;
};

// Minimises the time at which the car first enters a box.
class VolumeEntryEvaluator final : public IterationEvaluator {
public:
    static SettingsMap DefaultSettings();

    explicit VolumeEntryEvaluator(const VolumeBox& box) : box_(box) {}

    // Every tick from the mutation boundary to the horizon.
    EvaluationPlan Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                        std::uint32_t tickDurationMs) const override;
    std::unique_ptr<IterationEvaluationSession> CreateSession() const override;
    bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const override;

private:
    VolumeBox box_;
};

// Centres and sizes readable, every size greater than 0.
std::optional<VolumeBox> ParseVolumeEntrySettings(const SettingsMap& settings);
// The tick is not read: the box has no time window.
std::optional<std::string> ValidateVolumeEntrySettings(const SettingsMap& settings, std::uint32_t tickDurationMs = 0);
std::unique_ptr<IterationEvaluator> CreateVolumeEntryEvaluator(const SettingsMap& settings,
                                                               std::uint32_t tickDurationMs = 0);

}  // namespace quenwick
