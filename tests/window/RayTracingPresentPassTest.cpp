// The ray tracer's present pass on a real device: it tone maps and gamma
// encodes the traced colour, keeps flat areas as they are and softens a
// high-contrast edge along its steeper direction.

#include "harness/AppTestCase.h"

#include <QtCore/QFile>
#include <QtGui/QOffscreenSurface>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhigles2_p.h>
#include <QtGui/private/qshader_p.h>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace ray_tracing_present_pass_test {

// Eight columns hold four dark and four bright levels, which leaves flat columns on both sides of
// the single edge in the middle.
constexpr int kWidth = 8;
// All rows are equal, so there is no vertical contrast and the check does not depend on which row
// is read back first.
constexpr int kHeight = 4;

QShader Shader(const char* name)
{
    // The compiled shader comes from the program's resources; if it cannot be opened, the function
    // returns an empty QShader.
    QFile file(QStringLiteral(":/raytracing/shaders/%1.qsb").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? QShader::fromSerialized(file.readAll()) : QShader();
}

// The pass's colour curve, for one channel.
int Encoded(float c)
{
    // The curve is applied first and gamma second, then the value is scaled to 8 bits. For 0.2 it
    // gives 0.1064 / 0.3552 = 0.2995, then 0.578 after gamma, so 147; for 2.0 it gives 245.
    const float mapped = std::clamp(c * (2.51f * c + 0.03f) / (c * (2.43f * c + 0.59f) + 0.14f), 0.0f, 1.0f);
    return static_cast<int>(std::lround(std::pow(mapped, 0.45454547f) * 255.0f));
}

// Linear grey levels, one per column, the same in every row.
std::vector<float> Columns(const std::array<float, kWidth>& levels)
{
    // Texels are stored row by row as four floats with alpha 1, the layout of RGBA32F: 8 * 4 * 4 =
    // 128 floats.
    std::vector<float> texels;
    for (int y = 0; y < kHeight; ++y) {
        for (const float level : levels) {
            texels.insert(texels.end(), {level, level, level, 1.0f});
        }
    }
    return texels;
}

class RayTracingPresentPassTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void flatAreasKeepTheirColourAndEdgesSoften()
    {
        // Declared before the QRhi so that it is destroyed after it; the QRhi holds only a plain
        // pointer to this surface.
        std::unique_ptr<QOffscreenSurface> surface(QRhiGles2InitParams::newFallbackSurface());
        QRhiGles2InitParams parameters;
        parameters.fallbackSurface = surface.get();
        std::unique_ptr<QRhi> rhi(QRhi::create(QRhi::OpenGLES2, &parameters));
        if (!rhi) {
            QSKIP("no OpenGL device");
        }
        const std::array<float, kWidth> levels{0.2f, 0.2f, 0.2f, 0.2f, 2.0f, 2.0f, 2.0f, 2.0f};
        const std::vector<float> texels = Columns(levels);

        // A float format keeps the level 2.0, which an 8-bit texture would cut to 1.0 before the
        // curve is applied.
        std::unique_ptr<QRhiTexture> source(rhi->newTexture(QRhiTexture::RGBA32F, QSize(kWidth, kHeight)));
        // The target is drawn to and then copied back to memory, and each use needs its own flag
        // at creation.
        std::unique_ptr<QRhiTexture> target(
            rhi->newTexture(QRhiTexture::RGBA8, QSize(kWidth, kHeight), 1, QRhiTexture::RenderTarget |
                                                                              QRhiTexture::UsedAsTransferSource));
        QVERIFY(source->create() && target->create());
        // Clamping makes columns 0 and 7 see their own level beyond the border. With repeat they
        // would meet each other's level and count as an edge.
        std::unique_ptr<QRhiSampler> sampler(rhi->newSampler(QRhiSampler::Linear, QRhiSampler::Linear,
                                                             QRhiSampler::None, QRhiSampler::ClampToEdge,
                                                             QRhiSampler::ClampToEdge));
        QVERIFY(sampler->create());
        std::unique_ptr<QRhiTextureRenderTarget> renderTarget(rhi->newTextureRenderTarget({target.get()}));
        // The descriptor is taken from the target and set on it before create(); the pipeline
        // below uses the same one, so the two are compatible.
        std::unique_ptr<QRhiRenderPassDescriptor> pass(renderTarget->newCompatibleRenderPassDescriptor());
        renderTarget->setRenderPassDescriptor(pass.get());
        QVERIFY(renderTarget->create());
        std::unique_ptr<QRhiShaderResourceBindings> bindings(rhi->newShaderResourceBindings());
        bindings->setBindings({QRhiShaderResourceBinding::sampledTexture(
            0, QRhiShaderResourceBinding::FragmentStage, source.get(), sampler.get())});
        QVERIFY(bindings->create());
        std::unique_ptr<QRhiGraphicsPipeline> pipeline(rhi->newGraphicsPipeline());
        pipeline->setShaderStages({{QRhiShaderStage::Vertex, Shader("raytrace_present.vert")},
                                   {QRhiShaderStage::Fragment, Shader("raytrace_present.frag")}});
        pipeline->setShaderResourceBindings(bindings.get());
        pipeline->setRenderPassDescriptor(pass.get());
        QVERIFY(pipeline->create());

        QRhiCommandBuffer* commands = nullptr;
        QCOMPARE(rhi->beginOffscreenFrame(&commands), QRhi::FrameOpSuccess);
        QRhiResourceUpdateBatch* upload = rhi->nextResourceUpdateBatch();
        // The byte array holds its own copy of the texels, 128 floats or 512 bytes.
        const QByteArray bytes(reinterpret_cast<const char*>(texels.data()),
                               static_cast<qsizetype>(texels.size() * sizeof(float)));
        upload->uploadTexture(source.get(), QRhiTextureUploadDescription({0, 0, QRhiTextureSubresourceUploadDescription(bytes)}));
        // The upload goes in with the start of the pass, so the source is filled before the draw
        // reads it.
        commands->beginPass(renderTarget.get(), Qt::black, {1.0f, 0}, upload);
        commands->setGraphicsPipeline(pipeline.get());
        commands->setViewport(QRhiViewport(0, 0, kWidth, kHeight));
        commands->setShaderResources();
        // Three vertices are drawn with no vertex buffer bound, so the vertex shader has to derive
        // their positions from the vertex index.
        commands->draw(3);
        // Must outlive the frame: the readback is only requested at the end of the pass, and
        // endOffscreenFrame waits until the data is here.
        QRhiReadbackResult readback;
        QRhiResourceUpdateBatch* read = rhi->nextResourceUpdateBatch();
        read->readBackTexture({target.get()}, &readback);
        commands->endPass(read);
        QCOMPARE(rhi->endOffscreenFrame(), QRhi::FrameOpSuccess);
        QCOMPARE(readback.data.size(), kWidth * kHeight * 4);

        const auto pixel = [&](int x, int y) {
            // Reads the red byte only, as the source is grey. The cast to unsigned comes first
            // because char may be signed, and 245 would then turn into -11.
            return static_cast<int>(static_cast<unsigned char>(readback.data[(y * kWidth + x) * 4]));
        };
        // Columns 0 to 2 and 5 to 7 see no contrast: only the colour curve.
        // Column 3 and 4 lie on the edge: mixed 0.42 towards the mean of
        // their left and right neighbours, (0.2 + 2.0) / 2.
        const std::array<float, kWidth> expected{0.2f,
                                                 0.2f,
                                                 0.2f,
                                                 0.2f + (1.1f - 0.2f) * 0.42f,
                                                 2.0f + (1.1f - 2.0f) * 0.42f,
                                                 2.0f,
                                                 2.0f,
                                                 2.0f};
        // The mixing happens on linear levels before the curve: column 3 becomes 0.578 and is
        // encoded as 211, column 4 becomes 1.622 and is encoded as 242.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // One step of difference is allowed, since the device may round to 8 bits
                // differently from lround.
                QVERIFY2(std::abs(pixel(x, y) - Encoded(expected[static_cast<std::size_t>(x)])) <= 1,
                         qPrintable(QStringLiteral("pixel %1, %2: %3, expected %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixel(x, y))
                                        .arg(Encoded(expected[static_cast<std::size_t>(x)]))));
            }
        }
    }
};

QUENWICK_APP_TEST(RayTracingPresentPassTest)

}  // namespace ray_tracing_present_pass_test

#include "RayTracingPresentPassTest.moc"
