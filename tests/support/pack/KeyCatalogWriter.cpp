/*
 * Builds a key catalog in memory from the pack names and keys collected by AddPack. Build encodes
 * the entries with BuildBody, then hands the body to SealCatalogBody, which pads, encrypts and
 * authenticates it. SealCatalogBody can also be called directly with a body made elsewhere, and it
 * writes the count it is given without comparing it to that body.
 */
#include "support/pack/KeyCatalogWriter.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

using namespace DodoFormat;

namespace testpack {
namespace key_catalog_writer_detail {

void CatalogPutU32(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

}  // namespace key_catalog_writer_detail

void KeyCatalogWriter::AddPack(std::string name, const PackKey& key)
{
    packs_.push_back(Pack{std::move(name), key});
}

std::vector<u8> KeyCatalogWriter::Build(std::string_view authenticationKey) const
{
    return SealCatalogBody(BuildBody(), Count(), authenticationKey);
}

std::vector<u8> KeyCatalogWriter::BuildBody() const
{
    std::vector<u8> body;
    for (const Pack& pack : packs_) {
        key_catalog_writer_detail::CatalogPutU32(body, static_cast<u32>(pack.name.size()));
        body.insert(body.end(), pack.name.begin(), pack.name.end());
        body.insert(body.end(), pack.key.begin(), pack.key.end());
        // The checksum covers the name bytes and then the key, not the length before them; passing
        // crc back in carries it across both calls.
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(pack.name.data()), static_cast<uInt>(pack.name.size()));
        crc = crc32(crc, pack.key.data(), static_cast<uInt>(pack.key.size()));
        key_catalog_writer_detail::CatalogPutU32(body, static_cast<u32>(crc));
    }
    return body;
}

std::vector<u8> SealCatalogBody(std::vector<u8> body, u32 count, std::string_view authenticationKey)
{
    // Whole 8-byte cipher blocks: 13 bytes become 16, while 16 or 0 stay as they are. The size in
    // the header is the padded one.
    body.resize((body.size() + 7) / 8 * 8, 0);

    PackKey bodyKey{};
    unsigned int digestLength = 0;
    // An MD5 digest is 16 bytes, which exactly fills a PackKey.
    EVP_Digest(authenticationKey.data(), authenticationKey.size(), bodyKey.data(), &digestLength, EVP_md5(), nullptr);
    const std::array<u8, 8> iv = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};

    std::vector<u8> out(PackLayout::CatalogMagic.begin(), PackLayout::CatalogMagic.end());
    key_catalog_writer_detail::CatalogPutU32(out, PackLayout::CatalogVersion);
    key_catalog_writer_detail::CatalogPutU32(out, count);
    key_catalog_writer_detail::CatalogPutU32(out, static_cast<u32>(body.size()));
    const std::vector<u8> encrypted = EncryptPackPayload(bodyKey, iv, body);  // IV, then the blocks
    out.insert(out.end(), encrypted.begin(), encrypted.end());

    std::array<u8, 16> mac{};
    unsigned int macLength = 0;
    // The code covers everything written so far, the plain header and the IV included, so it must
    // be computed before it is appended.
    HMAC(EVP_md5(), authenticationKey.data(), static_cast<int>(authenticationKey.size()), out.data(), out.size(),
         mac.data(), &macLength);
    out.insert(out.end(), mac.begin(), mac.end());
    return out;
}

}  // namespace testpack
