#pragma once

#include "engine/core/nod/CMwId.h"

// Names an object of a collection: its id, its collection and its author.
struct SGameCtnIdentifier {
    CMwId id;
    CMwId collection;
    CMwId author;

    friend bool operator==(const SGameCtnIdentifier&, const SGameCtnIdentifier&) = default;
};
