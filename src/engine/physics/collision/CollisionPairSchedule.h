#pragma once

#include <cstddef>
#include <vector>

class CHmsCorpus;

// The ordered (source, target) corpus pairs of one against-group entry,
// each switched on or off once per tick. A pair is stored at most once and
// found by a linear search from the front.
class CollisionPairSchedule {
public:
    struct Pair {
        CHmsCorpus* source = nullptr;
        CHmsCorpus* target = nullptr;
        bool enabled = false;
    };

    // Appends the pair, switched off, unless it is already listed.
    void Include(CHmsCorpus* source, CHmsCorpus* target);
    // Drop every pair with that source (target); the others keep their order.
    void RemoveSource(const CHmsCorpus* corpus);
    void RemoveTarget(const CHmsCorpus* corpus);
    // Nothing for a pair that is not listed.
    void SetEnabled(const CHmsCorpus* source, const CHmsCorpus* target, bool enabled);
    // False for a pair that is not listed.
    bool IsEnabled(const CHmsCorpus* source, const CHmsCorpus* target) const;
    void Clear() { pairs_.clear(); }

    const std::vector<Pair>& Pairs() const { return pairs_; }

private:
    // pairs_.size() when the pair is not listed.
    std::size_t IndexOf(const CHmsCorpus* source, const CHmsCorpus* target) const;

    std::vector<Pair> pairs_;
};
