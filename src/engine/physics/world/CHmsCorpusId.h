#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"

// The identifier a collision zone gives a corpus: its registration order
// plus 1, so 0 means unassigned.
class CHmsCorpusId {
public:
    constexpr CHmsCorpusId() = default;

    VANTOREL_HOST_DEVICE static constexpr CHmsCorpusId FromRegistrationOrder(u32 order) { return FromValue(order + 1u); }
    VANTOREL_HOST_DEVICE static constexpr CHmsCorpusId FromValue(u32 value)
    {
        CHmsCorpusId id;
        id.value_ = value;
        return id;
    }

    VANTOREL_HOST_DEVICE constexpr bool IsAssigned() const { return value_ != 0; }
    VANTOREL_HOST_DEVICE constexpr u32 Value() const { return value_; }

    friend constexpr bool operator==(CHmsCorpusId, CHmsCorpusId) = default;

private:
    u32 value_ = 0;
};
