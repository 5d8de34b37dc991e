/*
 * Keeps the name and key of each pack listed in a decoded catalog and finds them by name. A load
 * wipes what was held, lets PackLayout::DecodeCatalog authenticate and parse the bytes, then moves
 * the records into entries_. FindPack returns a pointer into that vector, so another load or
 * destruction invalidates it.
 */
#include "format/pack/InstalledPackKeyCatalog.h"

#include "format/pack/PackLayout.h"

#include <openssl/crypto.h>

#include <new>

namespace DodoFormat {

namespace installed_pack_key_catalog_detail {

bool CatalogNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Only A to Z are folded; all other bytes must match exactly, whatever the locale.
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace installed_pack_key_catalog_detail

InstalledPackKeyCatalog::~InstalledPackKeyCatalog()
{
    Clear();
}

void InstalledPackKeyCatalog::Clear()
{
    for (Entry& entry : entries_) {
        // A plain memset before a release may be optimised away; OPENSSL_cleanse is not.
        OPENSSL_cleanse(entry.key.data(), entry.key.size());
    }
    entries_.clear();
    loaded_ = false;
}

bool InstalledPackKeyCatalog::LoadFromMemory(const void* data, std::size_t size, std::string_view authenticationKey)
{
    Clear();
    std::vector<PackLayout::CatalogRecord> records;
    if (!PackLayout::DecodeCatalog(static_cast<const u8*>(data), size, authenticationKey, records)) {
        return false;
    }
    try {
        // With the room reserved, push_back never reallocates, which would leave key copies in
        // freed heap blocks.
        entries_.reserve(records.size());
        for (PackLayout::CatalogRecord& record : records) {
            entries_.push_back(Entry{std::move(record.name), record.key});
            // Moving a record copies its key array, so the source is wiped here.
            OPENSSL_cleanse(record.key.data(), record.key.size());
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    loaded_ = true;
    return true;
}

const InstalledPackKeyCatalog::Entry* InstalledPackKeyCatalog::FindPack(std::string_view name) const
{
    // The first match wins if names repeat.
    for (const Entry& entry : entries_) {
        if (installed_pack_key_catalog_detail::CatalogNamesEqual(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace DodoFormat
