#include "engine/core/binary32/Binary32.h"

namespace Binary32 {

namespace {
thread_local bool t_nativeSqrtActive = false;
}  // namespace

NativeSqrtScope::NativeSqrtScope() : previous_(t_nativeSqrtActive) {
    t_nativeSqrtActive = true;
}

NativeSqrtScope::~NativeSqrtScope() {
    t_nativeSqrtActive = previous_;
}

bool NativeSqrtScope::IsActive() {
    return t_nativeSqrtActive;
}

}  // namespace Binary32
