#pragma once

#include "engine/core/nod/CPlug.h"

// An empty resource class: constructing and destroying it is all it does.
class CPlugIndexBuffer : public CPlug {
public:
    CPlugIndexBuffer() = default;
    ~CPlugIndexBuffer() override;
};
