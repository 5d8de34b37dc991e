#pragma once

#include "search/mutation/InputMutator.h"
#include "search/mutation/MutationSettings.h"
#include "simulation/search_arithmetic/EventListMutators.h"
#include "simulation/search_arithmetic/MutationRecords.h"

// The five mutators run the steps the GPU's candidate generation runs; each
// keeps its settings as the record those steps read.
namespace quenwick {

using MutatorRecord = vantorel::simulation::MutationModifier;
using MutatorKind = vantorel::simulation::MutationModifierKind;
using MutatorChannel = vantorel::simulation::MutationChannel;

inline MutatorRecord MutatorRecordOver(MutatorKind kind, const MutationWindowAndSeed& window)
{
    MutatorRecord record;
    record.kind = kind;
    record.window = {window.minimumTimeMs, window.maximumTimeMs, window.seed};
    return record;
}

inline vantorel::simulation::gpu_kernels::MutationPass MutatorPass(const MutatorRecord& record,
                                                                    const InputMutationContext& context)
{
    return {&record, context.tickDurationMs, context.iterationIndex, context.stream};
}

}  // namespace quenwick
