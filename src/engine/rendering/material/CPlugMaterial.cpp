/*
 * Keeps a material's shaders in a list of per-device entries in ascending render-device order, and
 * selects, loads and inspects them. ShaderAdd inserts in that order, and GetSupportedShader relies
 * on it to find the highest entry within s_SupportedDevice, loading its shader on demand. The
 * queries over all shaders first run ShaderLoadAll, which fills both variants of the entries, then
 * walk them with an SItAllShader cursor and skip those that stayed null. SetMaterialCustom
 * maintains the two-way link with the custom material whose parameters the loads may run under.
 */
#include "engine/rendering/material/CPlugMaterial.h"

#include "engine/rendering/material/CPlugMaterialCustom.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/resources/system/CSystemFid.h"

#include <algorithm>

// Upper limit for choosing an entry. The 0xFF sub-device has no effect while the device is PC3,
// because GetSupportedDeviceMatIndex zeroes it for any device but PC2.
const UPlugRenderDevice CPlugMaterial::s_SupportedDevice{PlugRenderDevice_PC3, 0xFF, PlugRenderQuality_VHigh};

CPlugMaterial::CPlugMaterial()
{
    CommonConstructor();
}

CPlugMaterial::CPlugMaterial(CPlugShader* shader)
{
    CommonConstructor();
    ShaderAdd(shader, PlugRenderDevice_PC0, PlugRenderQuality_VLow);
}

CPlugMaterial::~CPlugMaterial()
{
    ShaderRemoveAll();
    // Goes through the setter so that the custom material's uncounted back pointer is cleared;
    // other references may keep that node alive longer than this one.
    SetMaterialCustom(nullptr);
    materialModel.Clear();
}

void CPlugMaterial::CommonConstructor()
{
    surfaceMaterialId_ = EPlugSurfaceMaterialId_Concrete;
}

CMwNod* CPlugMaterial::MwNewCPlugMaterial()
{
    return new CPlugMaterial();
}

UPlugRenderDevice CPlugMaterial::ShaderGetDevice(const CPlugShader*)
{
    return UPlugRenderDevice{PlugRenderDevice_PC0, 0, PlugRenderQuality_VLow};
}

int CPlugMaterial::ShaderAdd(CPlugShader* shader, EPlugRenderDevice device, EPlugRenderQuality quality)
{
    if (shader == nullptr) {
        return 0;
    }
    UPlugRenderDevice wanted = ShaderGetDevice(shader);
    // The arguments can only raise what ShaderGetDevice reports, never lower it.
    if (quality > wanted.quality) {
        wanted.quality = quality;
    }
    if (device > wanted.device) {
        wanted.device = device;
        wanted.subDevice = 0;
    }
    // Finds the first entry not below the wanted device: either the equal one, which is reused, or
    // the place where an insert keeps the list ascending.
    const auto position = std::find_if(deviceMaterials.begin(), deviceMaterials.end(),
                                       [&wanted](const SDeviceMat& entry) { return !(entry.renderDevice < wanted); });
    int inserted = 0;
    auto target = position;
    if (position == deviceMaterials.end() || !(position->renderDevice == wanted)) {
        SDeviceMat created;
        created.renderDevice = wanted;
        target = deviceMaterials.insert(position, std::move(created));
        inserted = 1;
    }
    target->SetActiveShader(shader);
    // Both variants get the same source, or null when the shader has no fid. The loaded variants
    // are left for ShaderLoadAll to fill.
    CSystemFid* source = shader->Fid() != nullptr ? shader->Fid()->ParametrizedGetLoadableFid() : nullptr;
    for (u32 i = 0; i < SDeviceMat::VariantCount; ++i) {
        target->SetShaderSourceAt(i, source);
    }
    return inserted;
}

void CPlugMaterial::ShaderRemoveAll()
{
    for (SDeviceMat& entry : deviceMaterials) {
        entry.ReleaseShaders();
    }
    while (!deviceMaterials.empty()) {
        deviceMaterials.pop_back();
    }
}

u32 CPlugMaterial::GetSupportedDeviceMatIndex() const
{
    if (deviceMaterials.empty()) {
        return InvalidEngineIndex;
    }
    UPlugRenderDevice supported = s_SupportedDevice;
    if (supported.device != PlugRenderDevice_PC2) {
        supported.subDevice = 0;
    }
    // Entries ascend, so the first hit from the back is the highest supported one. With three
    // entries of which only the last exceeds the limit, index 2 is rejected and 1 is returned.
    for (u32 index = DeviceMaterialCount(); index-- > 0;) {
        if (!(supported < deviceMaterials[index].renderDevice)) {
            return index;
        }
    }
    // All entries lie above the limit; the lowest is still handed out rather than none.
    return 0;
}

// Looks at active shaders only, not at the loaded variants. indexOut may be null and is left
// untouched when nothing matches.
int CPlugMaterial::DoesContainShader(CPlugShader* shader, u32* indexOut) const
{
    for (u32 index = 0; index < DeviceMaterialCount(); ++index) {
        if (deviceMaterials[index].ActiveShader() == shader) {
            if (indexOut != nullptr) {
                *indexOut = index;
            }
            return 1;
        }
    }
    return 0;
}

// Without a model material the custom one is withheld, and shaders load without its parameters.
CPlugMaterialCustom* CPlugMaterial::LoadingCustomMaterial() const
{
    return materialModel ? customMaterial.Get() : nullptr;
}

CPlugShader* CPlugMaterial::GetSupportedShader()
{
    const u32 index = GetSupportedDeviceMatIndex();
    if (index >= DeviceMaterialCount()) {
        return nullptr;
    }
    SDeviceMat& entry = deviceMaterials[index];
    if (entry.ActiveShader() != nullptr) {
        return entry.ActiveShader();
    }
    return entry.LoadShader(LoadingCustomMaterial());
}

// An entry passes only with its active shader and both variants present; an empty list counts as
// loaded.
int CPlugMaterial::AreAllShadersLoaded() const
{
    for (const SDeviceMat& entry : deviceMaterials) {
        if (entry.ActiveShader() == nullptr || entry.LoadedShaderAt(0) == nullptr ||
            entry.LoadedShaderAt(1) == nullptr) {
            return 0;
        }
    }
    return 1;
}

bool CPlugMaterial::AllShadersHaveNext(const SItAllShader& it) const
{
    return it.deviceMatIndex < DeviceMaterialCount() && it.shaderRefIndex < SDeviceMat::VariantCount;
}

// Call only after AllShadersHaveNext returned true, since the entry index is not checked here.
// Variants advance first: two entries give (0,0), (0,1), (1,0), (1,1), and the cursor ends at
// (2,0).
CPlugShader* CPlugMaterial::AllShadersGetNextShader(SItAllShader& it) const
{
    CPlugShader* shader = deviceMaterials[it.deviceMatIndex].LoadedShaderAt(it.shaderRefIndex);
    ++it.shaderRefIndex;
    if (it.shaderRefIndex >= SDeviceMat::VariantCount) {
        it.shaderRefIndex = 0;
        ++it.deviceMatIndex;
    }
    return shader;
}

int CPlugMaterial::ShaderLoadAll()
{
    if (AreAllShadersLoaded() != 0) {
        return 1;
    }
    CPlugMaterialCustom* custom = LoadingCustomMaterial();
    bool allLoaded = true;
    for (SDeviceMat& entry : deviceMaterials) {
        // Remembers which variant was active, because the loop below overwrites the active source
        // and shader. With sources A and B and B active, start is 1 and B is put back at the end;
        // if neither source matches, variant 0 becomes the active one.
        u32 start = 0;
        if (entry.ShaderSourceAt(0) != entry.ActiveShaderSource() &&
            entry.ShaderSourceAt(1) == entry.ActiveShaderSource()) {
            start = 1;
        }
        for (u32 i = 0; i < SDeviceMat::VariantCount; ++i) {
            // A different source drops the active shader so that the next test loads the new one;
            // an equal source reuses the shader already there.
            if (entry.ShaderSourceAt(i) != entry.ActiveShaderSource()) {
                entry.SetActiveShaderSource(entry.ShaderSourceAt(i));
                entry.SetActiveShader(nullptr);
            }
            if (entry.ActiveShader() == nullptr) {
                entry.LoadShader(custom);
            }
            entry.SetLoadedShaderAt(i, entry.ActiveShader());
            // A failed load is recorded as a null variant and the loop goes on, so users of the
            // cursor must test for null.
            if (entry.ActiveShader() == nullptr) {
                allLoaded = false;
            }
        }
        entry.SetActiveShaderSource(entry.ShaderSourceAt(start));
        entry.SetActiveShader(entry.LoadedShaderAt(start));
    }
    return allLoaded ? 1 : 0;
}

u32 CPlugMaterial::AllShadersGetTexCoordMaxCount()
{
    ShaderLoadAll();
    u32 maximum = 0;
    for (SItAllShader it; AllShadersHaveNext(it);) {
        if (const CPlugShader* shader = AllShadersGetNextShader(it)) {
            maximum = std::max(maximum, shader->RequiredTexCoordCount());
        }
    }
    return maximum;
}

void CPlugMaterial::AllShadersGetNeedTangents(int& first, int& second)
{
    first = 0;
    second = 0;
    ShaderLoadAll();
    for (SItAllShader it; AllShadersHaveNext(it);) {
        if (const CPlugShader* shader = AllShadersGetNextShader(it)) {
            if (shader->RequiresFirstTangent()) {
                first = 1;
            }
            if (shader->RequiresSecondTangent()) {
                second = 1;
            }
        }
    }
}

void CPlugMaterial::AllShadersGetGeometryRequirement(SPlugVDcls& declarations)
{
    ShaderLoadAll();
    // The result is the union of what the shaders need; earlier contents of declarations are
    // discarded.
    declarations.Clear();
    for (SItAllShader it; AllShadersHaveNext(it);) {
        const CPlugShader* shader = AllShadersGetNextShader(it);
        if (shader == nullptr) {
            continue;
        }
        if (shader->RequiresVertexNormal()) {
            declarations.Require(EPlugVDcl_Normal);
        }
        if (shader->RequiresVertexColor()) {
            declarations.Require(EPlugVDcl_Color0);
        }
        if (shader->RequiresFirstTangent()) {
            declarations.Require(EPlugVDcl_TangentU);
        }
        if (shader->RequiresSecondTangent()) {
            declarations.Require(EPlugVDcl_TangentV);
        }
    }
}

void CPlugMaterial::AllShadersCheckGeometryRequirement()
{
    ShaderLoadAll();
    for (SItAllShader it; AllShadersHaveNext(it);) {
        if (CPlugShader* shader = AllShadersGetNextShader(it)) {
            shader->CheckGeometryRequirement();
        }
    }
}

void CPlugMaterial::SetMaterialCustom(CPlugMaterialCustom* custom)
{
    if (custom == customMaterial.Get()) {
        return;
    }
    // Refused before anything changes, so the current link stays intact. A custom material that
    // already points at this one is accepted.
    if (custom != nullptr && custom->AssociatedMaterial() != nullptr && custom->AssociatedMaterial() != this) {
        return;
    }
    // Hold the outgoing one until it is unlinked.
    const CMwNodRef<CPlugMaterialCustom> previous = customMaterial;
    if (previous) {
        previous->SetMaterial(nullptr);
    }
    if (custom != nullptr) {
        custom->SetMaterial(this);
    }
    customMaterial.MwSetNod(custom);
}

void CPlugMaterial::ModifyTreeBeforeOptim(CPlugTree* tree)
{
    if (tree != nullptr) {
        tree->SetMaterial(this);
    }
}
