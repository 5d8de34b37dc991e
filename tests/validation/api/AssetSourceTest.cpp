/*
 * Checks how game files reach validation: which identifiers count as normalized, how a provider
 * callback becomes an AssetSource, and how that source is handed on to a ValidationContext or
 * opened over an installed pack directory. Ownership moves along this path, so a source that has
 * been moved from must be refused with an error instead of giving a context. The directory tests
 * take the provider back out of the source and call it directly, which shows the results a
 * consumer would get for present, absent and escaping names.
 */
#include "validation/api/AssetSourceImpl.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ValidationContext.h"

#include "support/installed_game/SyntheticInstalledGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace asset_source_test {

using namespace vantorel;

TEST(AssetIdentifier, OnlyPortableRelativeIdentifiersAreNormalized)
{
    struct Case {
        std::string identifier;
        bool normalized;
    };
    // A colon is refused only after a single leading letter, as in "C:" or "c:Vudiriz.pak"; "1:"
    // and "ab:c" pass. Segments that are empty, "." or ".." fail wherever they stand, while "..."
    // is an ordinary name. The NUL case passes its length, 7 + 1 + 4 = 12, because a plain literal
    // would stop at "Vudiriz" and test a valid name.
    const Case cases[] = {
        {"Vudiriz.pak", true},
        {"packlist.dat", true},
        {"Media/Solid/Road.Solid.Gbx", true},
        {"a", true},
        {"1:", true},
        {"ab:c", true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"/Vudiriz.pak", false},
        {"Media/", false},
        {"Media\\Solid", false},
        {std::string("Vudiriz\0.pak", 12), false},
        {"C:", false},
        {"c:Vudiriz.pak", false},
        {"Media//Solid", false},
        {"Media/./Solid", false},
        {"Media/../../secret", false},
        {"Media/..", false},
        {"./Vudiriz.pak", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNormalizedAssetIdentifier(c.identifier), c.normalized) << '"' << c.identifier << '"';
    }
}

AssetProvider ProviderOf(AssetBytes bytes)
{
    // The lambda owns the bytes and hands out a copy on each call, so the provider can be asked
    // repeatedly. It ignores the request, so each identifier gets the same answer.
    return [bytes = std::move(bytes)](const AssetRequest&) { return Result<AssetBytes>::Success(bytes); };
}

TEST(AssetSource, AnEmptyProviderIsRefused)
{
    const Result<AssetSource> created = CreateAssetSource(AssetProvider{});
    ASSERT_FALSE(created);
    EXPECT_EQ(created.Error().category, ValidationErrorCategory::InvalidInput);
    EXPECT_EQ(created.Error().code, ValidationErrorCode::InvalidArgument);
    EXPECT_EQ(created.Error().stage, ValidationStage::ContextCreation);
    EXPECT_EQ(created.Error().reason, ValidationFailureReason::InvalidAssetProvider);
    EXPECT_EQ(created.Error().diagnostic, "asset provider is empty");
}

TEST(ValidationContext, TakesTheSourceAndRefusesAMovedFromOne)
{
    Result<AssetSource> created = CreateAssetSource(ProviderOf({1}));
    ASSERT_TRUE(created);
    AssetSource source = std::move(created).Value();
    // Moving into kept leaves source as the moved-from object under test, while kept stays usable
    // for the success check further down.
    AssetSource kept = std::move(source);

    const Result<ValidationContext> fromMovedFrom = CreateValidationContext(std::move(source));
    ASSERT_FALSE(fromMovedFrom);
    EXPECT_EQ(fromMovedFrom.Error().code, ValidationErrorCode::AssetSourceUnavailable);
    EXPECT_EQ(fromMovedFrom.Error().reason, ValidationFailureReason::InvalidAssetSource);
    EXPECT_EQ(fromMovedFrom.Error().diagnostic, "asset source is moved-from or invalid");

    // The source is consumed: a second context cannot be made from it.
    EXPECT_TRUE(CreateValidationContext(std::move(kept)));
    EXPECT_FALSE(CreateValidationContext(std::move(kept)));
}

TEST(InstalledPackDirectory, ReadsTheGamesFilesAndRefusesIdentifiersThatLeaveIt)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    Result<AssetSource> opened = OpenInstalledPackDirectory(game->PacksDirectory().string());
    ASSERT_TRUE(opened);
    AssetSource source = std::move(opened).Value();
    // Taking the provider out bypasses the context, so the results below come straight from the
    // directory reader.
    const AssetProvider provider = detail::PhysicsSandboxAssetSourceAccess::Take(source);
    ASSERT_TRUE(provider);

    const Result<AssetBytes> catalog = provider({"packlist.dat"});
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog.Value(), game->KeyCatalogBytes());

    // An absent file is a success with empty bytes, not an error; the consumer has to treat empty
    // as missing.
    const Result<AssetBytes> missing = provider({"Coast.pak"});
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing.Value().empty());

    // The refusal rests on the identifier's form, so the first two fail whether or not the target
    // exists. The third is refused for its backslashes too, and the error returns the identifier
    // unchanged.
    for (const char* escaping : {"../packlist.dat", "/etc/hostname", "Vudiriz\\..\\packlist.dat"}) {
        const Result<AssetBytes> refused = provider({escaping});
        ASSERT_FALSE(refused) << escaping;
        EXPECT_EQ(refused.Error().reason, ValidationFailureReason::InvalidAssetIdentifier);
        EXPECT_EQ(refused.Error().diagnostic, "asset identifier is not relative");
        EXPECT_EQ(refused.Error().relatedAsset, escaping);
    }
}

TEST(InstalledPackDirectory, AnEmptyDirectoryNameIsRefused)
{
    const Result<AssetSource> opened = OpenInstalledPackDirectory("");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.Error().reason, ValidationFailureReason::EmptyInstalledPackDirectory);
}

TEST(InstalledPackDirectory, OnlyAnExistingDirectoryOpens)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const std::filesystem::path packs = game->PacksDirectory();
    // One path does not exist and the other is a regular file; both give the same error.
    for (const std::filesystem::path& path : {packs / "NoSuchFolder", packs / "packlist.dat"}) {
        const Result<AssetSource> opened = OpenInstalledPackDirectory(path.string());
        ASSERT_FALSE(opened) << path;
        EXPECT_EQ(opened.Error().code, ValidationErrorCode::AssetSourceUnavailable);
        EXPECT_EQ(opened.Error().stage, ValidationStage::ContextCreation);
        EXPECT_EQ(opened.Error().diagnostic, "installed pack directory could not be resolved safely");
    }
    // A path that reaches the directory by a detour opens it all the same.
    EXPECT_TRUE(OpenInstalledPackDirectory((packs / ".." / packs.filename()).string()));
}

}  // namespace asset_source_test
