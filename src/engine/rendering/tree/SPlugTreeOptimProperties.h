#pragma once

// The node flags the tree optimisation groups by.
struct SPlugTreeOptimProperties {
    bool optimizationBoundary = false;
    bool visualInheritance = false;
    bool shaderInheritance = false;
    bool materialInheritance = false;
    bool visible = false;
    bool modelInstance = false;
    bool castsShadows = false;
    bool rooted = false;

    friend bool operator==(const SPlugTreeOptimProperties&, const SPlugTreeOptimProperties&) = default;

    // rooted, visible, shader and material inheritance and shadow casting.
    bool MatchesForGrouping(const SPlugTreeOptimProperties& other) const
    {
        return rooted == other.rooted && visible == other.visible && shaderInheritance == other.shaderInheritance &&
               materialInheritance == other.materialInheritance && castsShadows == other.castsShadows;
    }
};
