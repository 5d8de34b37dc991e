/*
 * Traces a scene with a compute shader into a floating-point texture and draws that texture as
 * part of Qt Quick's frame. synchronize takes over the frame's data, prepare rebuilds what has
 * changed and records the compute pass, and render draws if prepare got to its end. The GPU
 * objects form two groups: the scene's buffers, source textures and samplers, and the target's
 * output texture, bindings and pipelines. The second group refers to the first, so a scene rebuild
 * drops both. Dirty flags stay set until a rebuild succeeds, which makes a later frame try again.
 */
#include "viewer/raytracing/GpuRayTracingRenderer.h"

#include "viewer/materials/MaterialClasses.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qshader_p.h>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>

#include <cmath>
#include <utility>

namespace quenwick::viewer {

namespace gpu_ray_tracing_renderer_detail {

// The layers of a texture array share one size, so each material image is scaled to this.
constexpr QSize kMaterialTextureSize(512, 512);
constexpr QSize kEnvironmentTextureSize(2048, 1024);

// A file that does not open gives an empty shader and no message here; callers notice trouble when
// they create the pipeline.
QShader LoadShader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QShader::fromSerialized(file.readAll());
}

// RGBA8888 has the byte order of the RGBA8 textures the image is uploaded to. The aspect ratio is
// ignored so that the image fills the whole texture.
QImage LoadSourceImage(const QString& path, const QSize& size)
{
    return QImage(path)
        .convertToFormat(QImage::Format_RGBA8888)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Takes the pointer by reference to leave the member null. prepare's null checks depend on that,
// and it makes a second release harmless, since deleting null does nothing.
template <typename Resource>
void Release(Resource*& resource)
{
    delete resource;
    resource = nullptr;
}

}  // namespace gpu_ray_tracing_renderer_detail

using namespace gpu_ray_tracing_renderer_detail;

// The window is borrowed, not owned. prepare writes to the shared flag whether the device lacks
// what tracing needs.
GpuRayTracingRenderer::GpuRayTracingRenderer(QQuickWindow* window, std::shared_ptr<std::atomic<bool>> computeMissing)
    : window_(window), computeMissing_(std::move(computeMissing))
{
}

GpuRayTracingRenderer::~GpuRayTracingRenderer()
{
    releaseResources();
}

void GpuRayTracingRenderer::synchronize(GpuRayTracingFrame frame)
{
    // Compared by pointer: a changed scene has to arrive as a new object, as edits inside the same
    // one go unnoticed.
    if (frame.scene != sceneData_) {
        sceneData_ = std::move(frame.scene);
        sceneDirty_ = true;
    }
    const RayTracingCamera& next = frame.camera;
    // A squared length below 1e-8 is a move of less than 0.0001 units, taken as none. The
    // comparison is with the last camera accepted, not the last one offered, so a slow drift still
    // gets through: at 0.00004 per frame the third frame is 0.00012 away and is accepted.
    const bool sameCamera = SameEllipsoids(frame.ellipsoids, ellipsoids_)
                            && (next.position - camera_.position).lengthSquared() < 1e-8f
                            && (next.target - camera_.target).lengthSquared() < 1e-8f
                            && (next.up - camera_.up).lengthSquared() < 1e-8f
                            && qFuzzyCompare(next.fieldOfView, camera_.fieldOfView)
                            && qFuzzyCompare(next.aspect, camera_.aspect);
    if (!sameCamera) {
        camera_ = next;
        ellipsoids_ = std::move(frame.ellipsoids);
    }
    active_ = frame.active;
    itemSize_ = frame.itemSize;
    devicePixelRatio_ = frame.devicePixelRatio;
}

QRhiCommandBuffer* GpuRayTracingRenderer::commandBuffer() const
{
    // A grab or a render control redirects the frame; otherwise it goes to
    // the window's swap chain.
    QSGRendererInterface* renderer = window_->rendererInterface();
    if (auto* redirected = static_cast<QRhiCommandBuffer*>(
            renderer->getResource(window_, QSGRendererInterface::RhiRedirectCommandBuffer))) {
        return redirected;
    }
    auto* swapChain =
        static_cast<QRhiSwapChain*>(renderer->getResource(window_, QSGRendererInterface::RhiSwapchainResource));
    return swapChain != nullptr ? swapChain->currentFrameCommandBuffer() : nullptr;
}

// Looks in the same order as commandBuffer, so the target and the commands belong to the same
// frame.
QRhiRenderTarget* GpuRayTracingRenderer::renderTarget() const
{
    QSGRendererInterface* renderer = window_->rendererInterface();
    if (auto* redirected = static_cast<QRhiRenderTarget*>(
            renderer->getResource(window_, QSGRendererInterface::RhiRedirectRenderTarget))) {
        return redirected;
    }
    auto* swapChain =
        static_cast<QRhiSwapChain*>(renderer->getResource(window_, QSGRendererInterface::RhiSwapchainResource));
    return swapChain != nullptr ? swapChain->currentFrameRenderTarget() : nullptr;
}

// Compute is for the tracing pass, texture arrays are for the material images, and RGBA32F is the
// format of the output texture.
bool GpuRayTracingRenderer::deviceSupportsTracing() const
{
    return rhi_->isFeatureSupported(QRhi::Compute) && rhi_->isFeatureSupported(QRhi::TextureArrays)
           && rhi_->isTextureFormatSupported(QRhiTexture::RGBA32F);
}

// prepare retries a failed step on later frames, so without the flag the same message would repeat
// each time. A successful rebuildTarget clears it, and a new failure is reported again.
void GpuRayTracingRenderer::warn(const QString& message)
{
    if (warned_) {
        return;
    }
    warned_ = true;
    qWarning().noquote() << message;
}

void GpuRayTracingRenderer::prepare()
{
    // Cleared first, so that each early return below keeps render from drawing.
    presentReady_ = false;
    auto* current = static_cast<QRhi*>(
        window_->rendererInterface()->getResource(window_, QSGRendererInterface::RhiResource));
    // GPU objects belong to the QRhi that made them, so a different one means starting again from
    // nothing.
    if (current != rhi_) {
        releaseResources();
        uploadedSceneData_.reset();
        outputSize_ = QSize();
        rhi_ = current;
        sceneDirty_ = true;
        targetDirty_ = true;
    }
    // The output has one texel per device pixel, rounded to the nearest: a width of 333 at a ratio
    // of 1.5 is 499.5 and becomes 500.
    const QSize size(static_cast<int>(std::lround(itemSize_.width() * devicePixelRatio_)),
                     static_cast<int>(std::lround(itemSize_.height() * devicePixelRatio_)));
    if (size != outputSize_) {
        outputSize_ = size;
        targetDirty_ = true;
    }
    if (rhi_ == nullptr) {
        return;
    }
    // Checked before a map is there, so the view's status tells at once.
    const bool supported = deviceSupportsTracing();
    computeMissing_->store(!supported);
    if (!supported) {
        return;
    }
    if (!active_ || !sceneData_) {
        return;
    }
    QRhiCommandBuffer* commands = commandBuffer();
    QRhiRenderTarget* target = renderTarget();
    if (commands == nullptr || target == nullptr) {
        return;
    }
    // The scene comes before the target, because rebuildScene releases the target's resources and
    // sets targetDirty_ for the next check.
    if ((sceneDirty_ || sceneData_ != uploadedSceneData_) && !rebuildScene(commands)) {
        return;
    }
    if ((targetDirty_ || outputTexture_ == nullptr) && !rebuildTarget(target)) {
        return;
    }
    // A grab renders into a target of its own, whose pass may differ.
    const bool presentFits = presentPipeline_ != nullptr
                             && presentPipeline_->renderPassDescriptor()->isCompatible(target->renderPassDescriptor());
    if (!presentFits && !rebuildPresentPipeline(target)) {
        return;
    }

    // Opposite corners are enough for an item that is moved or scaled, but not for a rotated one.
    // The result is in logical units; render applies the pixel ratio.
    const QPointF topLeft = matrix()->map(QPointF(0.0, 0.0));
    const QPointF bottomRight = matrix()->map(QPointF(itemSize_.width(), itemSize_.height()));
    windowRect_ = QRectF(topLeft, bottomRight);

    QRhiResourceUpdateBatch* updates = rhi_->nextResourceUpdateBatch();
    // Filled anew each frame, since a changed camera or ellipsoid sets no dirty flag.
    const QByteArray block = FillRayTracingCameraBlock(camera_, outputSize_, sceneData_->triangleCount,
                                                       sceneData_->nodeCount, ellipsoids_, !rhi_->isYUpInNDC());
    updates->updateDynamicBuffer(cameraBuffer_, 0, static_cast<quint32>(block.size()), block.constData());
    // Recorded here because render runs inside Qt Quick's own render pass, where a compute pass
    // cannot begin. Passing the batch along puts the camera block in place before the dispatch.
    commands->beginComputePass(updates);
    commands->setComputePipeline(computePipeline_);
    commands->setShaderResources(computeBindings_);
    // dispatch counts work groups, not pixels, so the size is converted first.
    const QSize groups = RayTracingWorkGroups(outputSize_);
    commands->dispatch(groups.width(), groups.height(), 1);
    commands->endComputePass();
    presentReady_ = true;
}

void GpuRayTracingRenderer::render(const RenderState* state)
{
    Q_UNUSED(state);
    if (!presentReady_) {
        return;
    }
    QRhiCommandBuffer* commands = commandBuffer();
    QRhiRenderTarget* target = renderTarget();
    if (commands == nullptr || target == nullptr) {
        return;
    }
    // QRhi viewports count from the bottom left.
    const float framebufferHeight = static_cast<float>(target->pixelSize().height());
    const auto dpr = static_cast<float>(devicePixelRatio_);
    const auto x = static_cast<float>(windowRect_.left()) * dpr;
    const auto bottom = static_cast<float>(windowRect_.bottom()) * dpr;
    commands->setGraphicsPipeline(presentPipeline_);
    // In a framebuffer 1000 pixels high at a ratio of 2, an item whose bottom is at 400 ends at
    // pixel 800 from the top, so the viewport starts at 1000 - 800 = 200 from the bottom.
    commands->setViewport(QRhiViewport(x, framebufferHeight - bottom, static_cast<float>(outputSize_.width()),
                                       static_cast<float>(outputSize_.height())));
    commands->setShaderResources(presentBindings_);
    // No vertex buffer is bound and the input layout is empty, so the vertex shader has to produce
    // the three corners itself.
    commands->draw(3);
}

void GpuRayTracingRenderer::loadSourceImages()
{
    // The decoded images outlive releaseResources, so a new device needs an upload but no second
    // decoding.
    if (!materialImages_.empty()) {
        return;
    }
    for (std::int32_t id = 0; id < MaterialClassCount; ++id) {
        QString path = materialClassInfo(id).baseTexture;
        // QImage opens resources by a path that starts with a colon, not by URL: cutting three
        // characters turns qrc:/a.png into :/a.png.
        if (path.startsWith(QStringLiteral("qrc:"))) {
            path.remove(0, 3);
        }
        materialImages_.push_back(LoadSourceImage(path, kMaterialTextureSize));
    }
    environmentImage_ = LoadSourceImage(QStringLiteral(":/environment/day_sky.png"), kEnvironmentTextureSize);
}

bool GpuRayTracingRenderer::rebuildScene(QRhiCommandBuffer* commands)
{
    const RayTracingSceneData& scene = *sceneData_;
    // Refused before the old resources are released; sceneDirty_ stays set.
    if (scene.triangleCount == 0 || scene.nodeCount == 0) {
        warn(QStringLiteral("GPU ray tracing has no traceable scene"));
        return false;
    }
    releaseSceneResources();
    // The compute bindings point at the buffers and textures just deleted, so they cannot be kept.
    releaseTargetResources();

    bool buffersMade = true;
    const auto storage = [this, &buffersMade](const QByteArray& bytes) {
        QRhiBuffer* buffer = rhi_->newBuffer(QRhiBuffer::Immutable, QRhiBuffer::StorageBuffer,
                                             static_cast<quint32>(bytes.size()));
        // create stands first in the condition, so it runs even after an earlier failure, and one
        // failure keeps the flag false. The buffer is returned either way, which lets the member
        // own it and a later release free it.
        buffersMade = buffer->create() && buffersMade;
        return buffer;
    };
    vertexBuffer_ = storage(scene.vertices);
    triangleBuffer_ = storage(scene.triangles);
    nodeBuffer_ = storage(scene.nodes);
    materialBuffer_ = storage(scene.materials);
    // Dynamic because prepare rewrites it each frame, while the storage buffers are filled once
    // per scene.
    cameraBuffer_ = rhi_->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer,
                                    static_cast<quint32>(RayTracingCameraBlockBytes));
    if (!cameraBuffer_->create() || !buffersMade) {
        warn(QStringLiteral("GPU ray tracing could not create scene buffers"));
        return false;
    }

    // sRGB texels, decoded by the shader: Qt 6.4's OpenGL backend ignores
    // the sRGB flag.
    const QRhiTexture::Flags mipmapped = QRhiTexture::MipMapped | QRhiTexture::UsedWithGenerateMips;
    materialTextures_ = rhi_->newTextureArray(QRhiTexture::RGBA8, MaterialClassCount, kMaterialTextureSize, 1,
                                              mipmapped);
    environmentTexture_ = rhi_->newTexture(QRhiTexture::RGBA8, kEnvironmentTextureSize, 1, mipmapped);
    if (!materialTextures_->create() || !environmentTexture_->create()) {
        warn(QStringLiteral("GPU ray tracing could not create source textures"));
        return false;
    }
    materialSampler_ = rhi_->newSampler(QRhiSampler::Linear, QRhiSampler::Linear, QRhiSampler::Linear,
                                        QRhiSampler::Repeat, QRhiSampler::Repeat, QRhiSampler::Repeat);
    // The sky wraps around sideways but is clamped at the top and bottom, where filtering would
    // otherwise mix in the opposite edge.
    environmentSampler_ = rhi_->newSampler(QRhiSampler::Linear, QRhiSampler::Linear, QRhiSampler::Linear,
                                           QRhiSampler::Repeat, QRhiSampler::ClampToEdge, QRhiSampler::Repeat);
    // No mipmap filter, as the output texture has a single level.
    presentSampler_ = rhi_->newSampler(QRhiSampler::Linear, QRhiSampler::Linear, QRhiSampler::None,
                                       QRhiSampler::ClampToEdge, QRhiSampler::ClampToEdge);
    if (!materialSampler_->create() || !environmentSampler_->create() || !presentSampler_->create()) {
        warn(QStringLiteral("GPU ray tracing could not create samplers"));
        return false;
    }

    loadSourceImages();
    QRhiResourceUpdateBatch* updates = rhi_->nextResourceUpdateBatch();
    updates->uploadStaticBuffer(vertexBuffer_, scene.vertices.constData());
    updates->uploadStaticBuffer(triangleBuffer_, scene.triangles.constData());
    updates->uploadStaticBuffer(nodeBuffer_, scene.nodes.constData());
    updates->uploadStaticBuffer(materialBuffer_, scene.materials.constData());
    // The layer index is the material class id, so the order of materialImages_ must stay that of
    // the ids.
    for (std::int32_t id = 0; id < MaterialClassCount; ++id) {
        const QRhiTextureSubresourceUploadDescription layer(materialImages_[static_cast<std::size_t>(id)]);
        updates->uploadTexture(materialTextures_, QRhiTextureUploadDescription({id, 0, layer}));
    }
    // Follows the uploads in the batch, because the smaller levels are computed from level 0.
    updates->generateMips(materialTextures_);
    updates->uploadTexture(environmentTexture_, environmentImage_);
    updates->generateMips(environmentTexture_);
    commands->resourceUpdate(updates);

    // Reached only when each step above succeeded; an earlier return leaves sceneDirty_ set for
    // another try. The target is marked because its resources were released above.
    uploadedSceneData_ = sceneData_;
    sceneDirty_ = false;
    targetDirty_ = true;
    return true;
}

bool GpuRayTracingRenderer::rebuildTarget(QRhiRenderTarget* target)
{
    // An item without area is no failure, so there is no warning; targetDirty_ stays set until it
    // has a size.
    if (!outputSize_.isValid() || outputSize_.isEmpty()) {
        return false;
    }
    releaseTargetResources();
    // The compute shader writes to this texture through an image binding, which requires the load
    // and store flag.
    outputTexture_ = rhi_->newTexture(QRhiTexture::RGBA32F, outputSize_, 1, QRhiTexture::UsedWithLoadStore);
    if (!outputTexture_->create()) {
        warn(QStringLiteral("GPU ray tracing could not create output texture %1 x %2")
                 .arg(outputSize_.width())
                 .arg(outputSize_.height()));
        return false;
    }
    using Binding = QRhiShaderResourceBinding;
    computeBindings_ = rhi_->newShaderResourceBindings();
    // The binding numbers and kinds must agree with the declarations in the compute shader;
    // changing one side alone breaks the pipeline.
    computeBindings_->setBindings({
        Binding::uniformBuffer(0, Binding::ComputeStage, cameraBuffer_),
        Binding::bufferLoad(1, Binding::ComputeStage, nodeBuffer_),
        Binding::bufferLoad(2, Binding::ComputeStage, triangleBuffer_),
        Binding::bufferLoad(3, Binding::ComputeStage, vertexBuffer_),
        Binding::bufferLoad(4, Binding::ComputeStage, materialBuffer_),
        Binding::sampledTexture(5, Binding::ComputeStage, materialTextures_, materialSampler_),
        Binding::sampledTexture(6, Binding::ComputeStage, environmentTexture_, environmentSampler_),
        Binding::imageStore(7, Binding::ComputeStage, outputTexture_, 0),
    });
    if (!computeBindings_->create()) {
        warn(QStringLiteral("GPU ray tracing could not create compute bindings"));
        return false;
    }
    computePipeline_ = rhi_->newComputePipeline();
    computePipeline_->setShaderStage(
        {QRhiShaderStage::Compute, LoadShader(QStringLiteral(":/raytracing/shaders/raytrace.comp.qsb"))});
    computePipeline_->setShaderResourceBindings(computeBindings_);
    if (!computePipeline_->create()) {
        warn(QStringLiteral("GPU ray tracing could not create compute pipeline"));
        return false;
    }
    presentBindings_ = rhi_->newShaderResourceBindings();
    presentBindings_->setBindings(
        {Binding::sampledTexture(0, Binding::FragmentStage, outputTexture_, presentSampler_)});
    if (!presentBindings_->create()) {
        warn(QStringLiteral("GPU ray tracing could not create present bindings"));
        return false;
    }
    if (!rebuildPresentPipeline(target)) {
        return false;
    }
    targetDirty_ = false;
    // From here on a new failure may warn again.
    warned_ = false;
    return true;
}

bool GpuRayTracingRenderer::rebuildPresentPipeline(QRhiRenderTarget* target)
{
    // prepare also calls this alone, when a frame goes to a target with another kind of pass; the
    // traced output and its bindings are then kept.
    Release(presentPipeline_);
    presentPipeline_ = rhi_->newGraphicsPipeline();
    presentPipeline_->setShaderStages(
        {{QRhiShaderStage::Vertex, LoadShader(QStringLiteral(":/raytracing/shaders/raytrace_present.vert.qsb"))},
         {QRhiShaderStage::Fragment, LoadShader(QStringLiteral(":/raytracing/shaders/raytrace_present.frag.qsb"))}});
    presentPipeline_->setVertexInputLayout({});
    presentPipeline_->setShaderResourceBindings(presentBindings_);
    // The pipeline is tied to this kind of pass and to the sample count. The descriptor remains
    // the target's own and is not released here.
    presentPipeline_->setRenderPassDescriptor(target->renderPassDescriptor());
    presentPipeline_->setSampleCount(target->sampleCount());
    if (!presentPipeline_->create()) {
        // Left null rather than half made, so prepare sees no fitting pipeline and builds it
        // again.
        Release(presentPipeline_);
        warn(QStringLiteral("GPU ray tracing could not create present pipeline"));
        return false;
    }
    return true;
}

// Users go before what they use: the pipelines, then the bindings, then the texture.
void GpuRayTracingRenderer::releaseTargetResources()
{
    Release(presentPipeline_);
    Release(computePipeline_);
    Release(presentBindings_);
    Release(computeBindings_);
    Release(outputTexture_);
}

void GpuRayTracingRenderer::releaseSceneResources()
{
    Release(presentSampler_);
    Release(environmentSampler_);
    Release(materialSampler_);
    Release(environmentTexture_);
    Release(materialTextures_);
    Release(cameraBuffer_);
    Release(materialBuffer_);
    Release(nodeBuffer_);
    Release(triangleBuffer_);
    Release(vertexBuffer_);
}

// Drops the GPU side alone. The scene data, the camera and the source images remain, so prepare
// can rebuild from them without a new synchronize.
void GpuRayTracingRenderer::releaseResources()
{
    releaseTargetResources();
    releaseSceneResources();
    uploadedSceneData_.reset();
    sceneDirty_ = true;
    targetDirty_ = true;
    presentReady_ = false;
}

QSGRenderNode::StateFlags GpuRayTracingRenderer::changedStates() const
{
    // render sets its own viewport, and reporting it tells Qt Quick to restore that state
    // afterwards.
    return ViewportState;
}

QSGRenderNode::RenderingFlags GpuRayTracingRenderer::flags() const
{
    // QRhi calls only, within the item's rectangle: Qt Quick then records
    // them into its own pass instead of handing over the native API.
    return BoundedRectRendering | NoExternalRendering;
}

// In the item's own logical coordinates, unlike windowRect_. BoundedRectRendering promises that
// drawing stays inside this rectangle.
QRectF GpuRayTracingRenderer::rect() const
{
    return QRectF(QPointF(0.0, 0.0), itemSize_);
}

}  // namespace quenwick::viewer
