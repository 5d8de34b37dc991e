#pragma once

#include "engine/core/nod/CMwNod.h"

#include <type_traits>
#include <utility>

// A counted link to an engine node, or null.
template <typename T>
class CMwNodRef {
public:
    CMwNodRef() = default;
    explicit CMwNodRef(T* node) { MwSetNod(node); }

    CMwNodRef(const CMwNodRef& other) { MwSetNod(other.node_); }
    CMwNodRef(CMwNodRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CMwNodRef(const CMwNodRef<U>& other) { MwSetNod(other.Get()); }  // NOLINT: implicit upcast

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CMwNodRef(CMwNodRef<U>&& other) noexcept : node_(other.Release()) {}  // NOLINT: implicit upcast

    CMwNodRef& operator=(const CMwNodRef& other)
    {
        MwSetNod(other.node_);
        return *this;
    }

    CMwNodRef& operator=(CMwNodRef&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(node_, std::exchange(other.node_, nullptr));
            if (old != nullptr) {
                old->MwRelease();
            }
        }
        return *this;
    }

    ~CMwNodRef()
    {
        if (node_ != nullptr) {
            node_->MwRelease();
        }
    }

    // Nothing for the node already held; otherwise the new node is taken
    // before the old one is released, so re-linking a node's own owner is safe.
    void MwSetNod(T* node)
    {
        if (node == node_) {
            return;
        }
        if (node != nullptr) {
            node->MwAddRef();
        }
        T* old = std::exchange(node_, node);
        if (old != nullptr) {
            old->MwRelease();
        }
    }

    void Clear() { MwSetNod(nullptr); }

    // Hands the reference to the caller without releasing it.
    T* Release() noexcept { return std::exchange(node_, nullptr); }

    T* Get() const { return node_; }
    T* operator->() const { return node_; }
    T& operator*() const { return *node_; }
    explicit operator bool() const { return node_ != nullptr; }

    friend bool operator==(const CMwNodRef& a, const CMwNodRef& b) { return a.node_ == b.node_; }

private:
    T* node_ = nullptr;
};

// Creates a node held by its first reference.
template <typename T, typename... Arguments>
CMwNodRef<T> MakeMwNod(Arguments&&... arguments)
{
    return CMwNodRef<T>(new T(std::forward<Arguments>(arguments)...));
}
