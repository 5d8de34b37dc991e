/*
 * Picks a material class for a mesh by trying sources of evidence from the most specific to the
 * most general, and stops at the first that gives an answer. Surface ids and the water flag come
 * first, then the surface combined with the object's names, then keywords in the material's paths
 * and bitmaps, and last a table by surface id. Unknown doubles as "no answer" between the stages,
 * so it hands over to the next one. Texts must be normalised before matching, since the keywords
 * are lower case and matched as substrings.
 */
#include "viewer/materials/MaterialClassifier.h"

#include "viewer/materials/MaterialClasses.h"

#include <array>
#include <cctype>

namespace quenwick::viewer {

namespace material_classifier_detail {

using Material = vantorel::experimental::PhysicsSandboxRenderMaterial;

// The class of each surface material id 0 to 30.
constexpr std::array<std::int32_t, 31> SurfaceClasses{
    1, 0, 3, 15, 4, 2, 2, 11, 2, 7, 7, 16, 1, 14, 15, 9, 0, 2, 0, 0, 3, 15, 4, 7, 1, 3, 11, 7, 15, 15, 11};

// Puts a space before each name and path, so the result can be appended directly to another path
// without a keyword forming across the join.
std::string BitmapWords(const Material& material)
{
    std::string words;
    for (const auto& bitmap : material.bitmaps) {
        words += ' ';
        words += bitmap.samplerName;
        words += ' ';
        words += bitmap.path;
    }
    return words;
}

bool Contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

// The rules after turbo and water that the surface and the object's names
// decide; Unknown when none applies.
std::int32_t ClassOfSurfaceAndName(std::uint8_t s, const std::string& b, const std::string& o, bool groundLike)
{
    // Surface 0 is Concrete in the surface table, so large ground has to be caught here to become
    // Grass.
    if (s == 0 && groundLike) {
        return GrassMaterialClass;
    }
    // The name alone is not enough: on a surface other than 28 or 22 the later rules still get
    // their turn. Tested before "checkpoint", so a name holding both words on surface 28 becomes
    // Start / finish.
    if (containsAnyKeyword(b, {"startline", "finishline", "multilap"})) {
        if (s == 28) {
            return StartFinishMaterialClass;
        }
        if (s == 22) {
            return EmissiveMaterialClass;
        }
    }
    if (Contains(b, "checkpoint")) {
        if (s == 28) {
            return CheckpointMaterialClass;
        }
        if (s == 22) {
            return EmissiveMaterialClass;
        }
    }
    if (Contains(b, "turbo") && s == 22) {
        return EmissiveMaterialClass;
    }
    if (Contains(b, "dirt") && (s == 5 || s == 6 || s == 8 || s == 17)) {
        return DirtMaterialClass;
    }
    if (containsAnyKeyword(b, {"road", "platform", "ramp", "loop"}) && (s == 1 || s == 16 || s == 18 || s == 19)) {
        return AsphaltMaterialClass;
    }
    if (Contains(b, "grass") && (s == 2 || s == 20)) {
        return GrassMaterialClass;
    }
    // Comes after the start and checkpoint rules, which share surface 28, so a checkpoint block
    // with "banner" in its name stays Checkpoint.
    if ((containsAnyKeyword(b, {"pub", "sign", "banner"}) || containsAnyKeyword(o, {"flags", "sign", "banner"}))
        && s == 28) {
        return SignageMaterialClass;
    }
    return UnknownMaterialClass;
}

}  // namespace material_classifier_detail

std::string normalizeClassifierText(std::string text)
{
    for (char& c : text) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a non-ASCII char can be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    constexpr std::string_view word = "replacement";
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    // Copies the text between matches and puts a space for each match, so "oldreplacementroad"
    // becomes "old road". Without a match the whole text is copied by the append after the loop.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
        result.append(text, from, at - from);
        result.push_back(' ');
        from = at + word.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

bool containsAnyKeyword(std::string_view text, std::initializer_list<std::string_view> keywords)
{
    for (const std::string_view keyword : keywords) {
        if (text.find(keyword) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// The order of the groups decides when several match: "metal_base" is Metal because the metal
// group is tested before "base", and "road_sign" is Signage because signs come before roads.
// Moving a group or adding a short keyword can therefore reclassify texts that matched a later
// group.
std::int32_t classifyMaterialText(std::string_view text)
{
    if (containsAnyKeyword(text, {"turbo", "booster", "boostpad"})) {
        return TurboMaterialClass;
    }
    if (containsAnyKeyword(text, {"water", "pool", "river"})) {
        return WaterMaterialClass;
    }
    if (containsAnyKeyword(text, {"glass", "window", "windscreen"})) {
        return GlassMaterialClass;
    }
    if (containsAnyKeyword(text, {"emiss", "neon", "glow", "light", "lamp"})) {
        return EmissiveMaterialClass;
    }
    if (containsAnyKeyword(text, {"sign", "banner", "arrow", "sponsor", "advert", "panel"})) {
        return SignageMaterialClass;
    }
    if (containsAnyKeyword(text, {"asphalt", "tarmac", "road", "pavement"})) {
        return AsphaltMaterialClass;
    }
    if (containsAnyKeyword(text, {"concrete", "cement", "kerb", "curb"})) {
        return ConcreteMaterialClass;
    }
    if (containsAnyKeyword(text, {"dirt", "mud", "soil", "gravel", "sand"})) {
        return DirtMaterialClass;
    }
    if (containsAnyKeyword(text, {"grass", "turf", "vegetation", "foliage"})) {
        return GrassMaterialClass;
    }
    if (containsAnyKeyword(text, {"rubber", "tyre", "tire"})) {
        return RubberMaterialClass;
    }
    if (containsAnyKeyword(text, {"metal", "steel", "iron", "aluminium", "aluminum", "chrome", "grate", "rail"})) {
        // The paint words may stand anywhere in the text, so "painted_metal" and "metal_color"
        // both give Painted metal.
        return containsAnyKeyword(text, {"paint", "color", "colour"}) ? PaintedMetalMaterialClass
                                                                      : MetalMaterialClass;
    }
    if (containsAnyKeyword(text, {"plastic", "polymer", "vinyl"})) {
        return PlasticMaterialClass;
    }
    if (containsAnyKeyword(text, {"default", "neutral", "generic", "base"})) {
        return NeutralMaterialClass;
    }
    return UnknownMaterialClass;
}

std::int32_t classifyMaterial(const vantorel::experimental::PhysicsSandboxRenderMaterial& material,
                              const MaterialClassObject& object)
{
    namespace d = material_classifier_detail;
    const std::uint8_t s = material.surfaceMaterialId;
    // Decided before any name is read, so no keyword can turn these surfaces into another class.
    if (s == 7 || s == 26 || s == 30) {
        return TurboMaterialClass;
    }
    if (s == 13 || material.water) {
        return WaterMaterialClass;
    }
    const std::string b = normalizeClassifierText(object.blockName);
    const std::string o = normalizeClassifierText(object.sceneObjectId + " " + object.descriptorPath);
    if (const std::int32_t named = d::ClassOfSurfaceAndName(s, b, o, object.groundLike);
        named != UnknownMaterialClass) {
        return named;
    }
    const std::string bitmaps = d::BitmapWords(material);
    // The model and shader paths are left out at first, so that a keyword in the source path or a
    // bitmap wins over one in them.
    if (const std::int32_t first = classifyMaterialText(normalizeClassifierText(material.sourcePath + bitmaps));
        first != UnknownMaterialClass) {
        return first;
    }
    // The first pass found no group, so a match now starts from the model or shader path. The
    // bitmaps still count: "metal" in the model path with "color" in a bitmap name gives Painted
    // metal.
    const std::string paths = material.sourcePath + " " + material.modelPath + " " + material.shaderPath;
    if (const std::int32_t second = classifyMaterialText(normalizeClassifierText(paths + bitmaps));
        second != UnknownMaterialClass) {
        return second;
    }
    if (material.cubeMap || material.renderTarget) {
        return NeutralMaterialClass;
    }
    // The last resort: surface 22 gives Metal, and ids from 31 up lie past the table and give
    // Unknown.
    return s < d::SurfaceClasses.size() ? d::SurfaceClasses[s] : UnknownMaterialClass;
}

}  // namespace quenwick::viewer
