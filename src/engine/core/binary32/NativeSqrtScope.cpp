/*
 * Keeps a per-thread flag that is on while a scope lives: construction saves the old value and
 * sets it, destruction restores it, so nested scopes must end in reverse order.
 */
#include "engine/core/binary32/Binary32.h"

namespace Binary32 {

namespace native_sqrt_scope_detail {
thread_local bool t_nativeSqrtActive = false;
}  // namespace native_sqrt_scope_detail

NativeSqrtScope::NativeSqrtScope() : previous_(native_sqrt_scope_detail::t_nativeSqrtActive) {
    native_sqrt_scope_detail::t_nativeSqrtActive = true;
}

NativeSqrtScope::~NativeSqrtScope() {
    native_sqrt_scope_detail::t_nativeSqrtActive = previous_;
}

bool NativeSqrtScope::IsActive() {
    return native_sqrt_scope_detail::t_nativeSqrtActive;
}

}  // namespace Binary32
