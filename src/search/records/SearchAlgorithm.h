#pragma once

namespace quenwick {

// The run's records come with the search run itself; an algorithm's
// interface needs only their names.
struct SearchExecutionContext;
struct SearchResult;

// A search algorithm: immutable once created, it runs a whole search on the
// context it is given and returns the best run.
class SearchAlgorithm {
public:
    virtual ~SearchAlgorithm() = default;
    virtual SearchResult Run(const SearchExecutionContext& context) const = 0;
};

}  // namespace quenwick
