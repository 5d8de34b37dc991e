#pragma once

class CHmsItem;

// The scene object that owns a physics item. The item tells it when it is
// destroyed, after it has dropped its callbacks and its owner.
class CHmsItemOwner {
public:
    virtual void OnPhysicsItemDestroyed(CHmsItem& item) = 0;

protected:
    CHmsItemOwner() = default;
    CHmsItemOwner(const CHmsItemOwner&) = default;
    CHmsItemOwner& operator=(const CHmsItemOwner&) = default;
    ~CHmsItemOwner() = default;
};
