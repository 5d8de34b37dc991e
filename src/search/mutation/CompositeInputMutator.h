#pragma once

#include "search/mutation/InputMutator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quenwick {

// The mutation pipeline: its passes run in order, each on the list the one
// before left, with its position as its stream, so two equal passes draw
// different numbers. To the search the whole pipeline is one mutator.
//
// When the caller accepts a window and the base is canonical, the passes run
// on the window base only: the latest event of every (action, kind) before
// the union of the passes' windows, then the events inside it. It is rebuilt
// when the base's address, revision or tick changes, so a mutation costs
// time in proportion to the window rather than to the whole list.
class CompositeInputMutator final : public InputMutator {
public:
    explicit CompositeInputMutator(std::vector<std::unique_ptr<InputMutator>> passes);

    InputMutation Mutate(const InputMutationContext& context) override;
    std::int64_t EarliestMutationTimeMs() const override;
    MutationTimeWindow MutationWindow() const override;

private:
    struct WindowBaseKey {
        const InputEventList* base = nullptr;
        std::uint64_t revision = 0;
        std::uint32_t tickDurationMs = 0;
        bool operator==(const WindowBaseKey&) const = default;
    };

    void RefreshWindowBase(const InputMutationContext& context);
    InputEventList RunPasses(InputEventList running, const InputMutationContext& context);
    InputMutation MutateWindow(const InputMutationContext& context);
    InputMutation MutateFullList(const InputMutationContext& context);

    std::vector<std::unique_ptr<InputMutator>> passes_;
    MutationTimeWindow unionWindow_;
    std::int64_t earliestMutationTimeMs_ = 0;
    std::optional<WindowBaseKey> windowBaseKey_;
    bool windowBaseValid_ = false;
    InputEventList windowBase_;
};

}  // namespace quenwick
