#pragma once

#include "viewer/raytracing/RayTracingCamera.h"
#include "viewer/raytracing/RayTracingSceneData.h"

#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtQuick/QSGRenderNode>

#include <atomic>
#include <memory>
#include <vector>

class QQuickWindow;
class QRhi;
class QRhiBuffer;
class QRhiCommandBuffer;
class QRhiComputePipeline;
class QRhiGraphicsPipeline;
class QRhiRenderTarget;
class QRhiSampler;
class QRhiShaderResourceBindings;
class QRhiTexture;

namespace quenwick::viewer {

// What the view hands its renderer in each synchronisation.
struct GpuRayTracingFrame {
    std::shared_ptr<const RayTracingSceneData> scene;
    RayTracingCamera camera;
    std::vector<EllipsoidSnapshot> ellipsoids;
    bool active = false;
    QSizeF itemSize;
    qreal devicePixelRatio = 1.0;
};

// The ray tracer on the scene graph's render thread: scene buffers and the
// camera block are uploaded and the compute pass recorded in prepare(),
// before the frame's render pass; render() draws the traced image into the
// item's rectangle inside that pass. It draws nothing while inactive, without
// a traceable scene or on a device without compute, and the view's
// background colour shows instead.
class GpuRayTracingRenderer final : public QSGRenderNode {
public:
    // `computeMissing` is set when the device lacks what the tracer needs.
    GpuRayTracingRenderer(QQuickWindow* window, std::shared_ptr<std::atomic<bool>> computeMissing);
    ~GpuRayTracingRenderer() override;
    GpuRayTracingRenderer(const GpuRayTracingRenderer&) = delete;
    GpuRayTracingRenderer& operator=(const GpuRayTracingRenderer&) = delete;

    // GUI thread blocked: copies everything the next frames need.
    void synchronize(GpuRayTracingFrame frame);

    void prepare() override;
    void render(const RenderState* state) override;
    void releaseResources() override;
    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;

private:
    QRhiCommandBuffer* commandBuffer() const;
    QRhiRenderTarget* renderTarget() const;
    bool deviceSupportsTracing() const;
    bool rebuildScene(QRhiCommandBuffer* commands);
    bool rebuildTarget(QRhiRenderTarget* target);
    bool rebuildPresentPipeline(QRhiRenderTarget* target);
    void loadSourceImages();
    void releaseSceneResources();
    void releaseTargetResources();
    void warn(const QString& message);

    QQuickWindow* window_;
    std::shared_ptr<std::atomic<bool>> computeMissing_;

    QRhi* rhi_ = nullptr;
    std::shared_ptr<const RayTracingSceneData> sceneData_;
    std::shared_ptr<const RayTracingSceneData> uploadedSceneData_;
    std::vector<EllipsoidSnapshot> ellipsoids_;
    RayTracingCamera camera_;
    bool active_ = false;
    bool warned_ = false;
    bool sceneDirty_ = true;
    bool targetDirty_ = true;
    QSize outputSize_;
    QSizeF itemSize_;
    qreal devicePixelRatio_ = 1.0;
    // The item's rectangle in the window, read in prepare() where the
    // node's matrix is valid.
    QRectF windowRect_;
    bool presentReady_ = false;

    // The same images for every map: loaded once.
    std::vector<QImage> materialImages_;
    QImage environmentImage_;

    QRhiBuffer* vertexBuffer_ = nullptr;
    QRhiBuffer* triangleBuffer_ = nullptr;
    QRhiBuffer* nodeBuffer_ = nullptr;
    QRhiBuffer* materialBuffer_ = nullptr;
    QRhiBuffer* cameraBuffer_ = nullptr;
    QRhiTexture* materialTextures_ = nullptr;
    QRhiTexture* environmentTexture_ = nullptr;
    QRhiTexture* outputTexture_ = nullptr;
    QRhiSampler* materialSampler_ = nullptr;
    QRhiSampler* environmentSampler_ = nullptr;
    QRhiSampler* presentSampler_ = nullptr;
    QRhiShaderResourceBindings* computeBindings_ = nullptr;
    QRhiShaderResourceBindings* presentBindings_ = nullptr;
    QRhiComputePipeline* computePipeline_ = nullptr;
    QRhiGraphicsPipeline* presentPipeline_ = nullptr;
};

}  // namespace quenwick::viewer
