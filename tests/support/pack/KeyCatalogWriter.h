#pragma once

#include "format/pack/PackLayout.h"
#include "support/pack/PackWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace testpack {

// Writes synthetic key catalogs ("packlist.dat").
// A catalog file around a body given byte by byte (padded to whole blocks
// here), with a valid authentication code: for tests of the body's checks.
std::vector<u8> SealCatalogBody(std::vector<u8> body, u32 count,
                                std::string_view authenticationKey = DodoFormat::PackLayout::DefaultCatalogAuthenticationKey);

class KeyCatalogWriter {
public:
    void AddPack(std::string name, const PackKey& key);
    std::vector<u8> Build(std::string_view authenticationKey = DodoFormat::PackLayout::DefaultCatalogAuthenticationKey) const;
    // The entries before they are sealed.
    std::vector<u8> BuildBody() const;
    u32 Count() const { return static_cast<u32>(packs_.size()); }

private:
    struct Pack {
        std::string name;
        PackKey key;
    };
    std::vector<Pack> packs_;
};

}  // namespace testpack
