#pragma once

#include "engine/core/Types.h"

#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace DodoFormat {

// An append-only list of records between snapshots; truncation undoes the
// records of a node that failed. Adds report failure instead of throwing.
template <typename Record>
class ArchiveObjectPool {
public:
    // A pool never reaches 0xFFFFFFFF records, the value that names no index.
    static constexpr u32 MaxRecords = std::numeric_limits<u32>::max() - 1;

    u32 Count() const { return static_cast<u32>(records_.size()); }

    bool Add(const Record& record) { return Append(record); }
    bool Add(Record&& record) { return Append(std::move(record)); }

    // False when the pool holds fewer than count records.
    bool TruncateTo(u32 count)
    {
        if (records_.size() < count) {
            return false;
        }
        records_.erase(records_.begin() + count, records_.end());
        return true;
    }

    const std::vector<Record>& Records() const { return records_; }
    std::vector<Record>& MutableRecords() { return records_; }

private:
    template <typename R>
    bool Append(R&& record)
    {
        if (records_.size() >= MaxRecords) {
            return false;
        }
        try {
            records_.push_back(std::forward<R>(record));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::vector<Record> records_;
};

}  // namespace DodoFormat
