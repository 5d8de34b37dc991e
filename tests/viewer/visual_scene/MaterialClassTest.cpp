// The seventeen material classes and the rules that give a render-scene
// material its class.
#include "harness/AppTestCase.h"

#include "RenderSceneFixtures.h"
#include "viewer/materials/MaterialClasses.h"
#include "viewer/materials/MaterialClassifier.h"

#include <QtTest/QTest>

// Pins how the viewer sorts render materials into classes: the look stored for a class, the
// clean-up of names, the keyword match on plain text and the full rules over surface, block and
// texture. The keyword and rule tests are table driven. A slot ending in _data adds the rows, and
// QtTest then runs the slot of the same name once for each row, where QFETCH reads the columns
// back by name. The two metatype declarations let the library structs travel through those
// columns, and they have to stand at global scope.
Q_DECLARE_METATYPE(vantorel::experimental::PhysicsSandboxRenderMaterial)
Q_DECLARE_METATYPE(quenwick::viewer::MaterialClassObject)

namespace material_class_test {

using namespace quenwick::viewer;
namespace fixtures = quenwick::test::render_scene;
using vantorel::experimental::PhysicsSandboxRenderMaterial;

// Takes the material by value, so the caller's copy stays as it was and the call can sit inside a
// table row.
PhysicsSandboxRenderMaterial WithBitmap(PhysicsSandboxRenderMaterial material, const char* sampler, const char* path)
{
    material.bitmaps.push_back({sampler, path, 0, 0});
    return material;
}

// The two middle fields stay empty, so a row built with this can only be decided by the block
// name, the ground flag or the material. The flags row fills the third field itself.
MaterialClassObject Block(const char* name, bool groundLike = false)
{
    return {name, {}, {}, groundLike};
}

class MaterialClassTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void theTableGivesEveryClassItsLook()
    {
        const MaterialClassInfo asphalt = materialClassInfo(AsphaltMaterialClass);
        QCOMPARE(asphalt.displayName, QStringLiteral("Asphalt"));
        QCOMPARE(asphalt.debugColor, QColor(QStringLiteral("#343434")));
        QCOMPARE(asphalt.baseTexture, QStringLiteral("qrc:/materials/asphalt_base.png"));
        QCOMPARE(asphalt.roughness, 0.88f);
        QCOMPARE(asphalt.textureProjectionScale, 0.25f);
        QVERIFY(!asphalt.vertexColors);

        const MaterialClassInfo turbo = materialClassInfo(TurboMaterialClass);
        QCOMPARE(turbo.displayName, QStringLiteral("Turbo"));
        QCOMPARE(turbo.metalness, 0.18f);
        QCOMPARE(turbo.emissiveStrength, 0.55f);
        QCOMPARE(turbo.textureProjectionScale, 0.0f);
        QVERIFY(turbo.vertexColors);

        QCOMPARE(materialClassName(StartFinishMaterialClass), QStringLiteral("Start / finish"));
        QCOMPARE(materialClassInfo(NeutralMaterialClass).vertexColors, false);
        // Ids run from 0 to 16 and the last is Unknown itself. An id outside the table answers
        // with that row, and its id reads 16 rather than the number asked for.
        for (const int outside : {-1, 16, 17, 99}) {
            const MaterialClassInfo unknown = materialClassInfo(outside);
            QCOMPARE(unknown.id, 16);
            QCOMPARE(unknown.displayName, QStringLiteral("Unknown"));
            QCOMPARE(unknown.debugColor, QColor(QStringLiteral("#ff38df")));
        }
    }

    void normalisingLowersAndBlanksReplacement()
    {
        // Lowered first, then each "replacement" becomes a single blank: "platformreplacementroad"
        // gives "platform road".
        QCOMPARE(normalizeClassifierText("PlatformReplacementRoad"), std::string("platform road"));
        // Two hits in a row leave two blanks, so blanks are not merged.
        QCOMPARE(normalizeClassifierText("replacementreplacement"), std::string("  "));
        // The word is blanked because it ends in "cement", which has to survive on its own as a
        // concrete keyword.
        QCOMPARE(normalizeClassifierText("Cement"), std::string("cement"));
    }

    void keywordGroupsDecideInTheirOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("materialClass");
        // Both words name a class, and the group tested first wins. Moving a group in the
        // classifier breaks rows like this one.
        QTest::newRow("turbo before water") << "turbo water" << int(TurboMaterialClass);
        QTest::newRow("water") << "river bed" << int(WaterMaterialClass);
        QTest::newRow("glass before light") << "window light" << int(GlassMaterialClass);
        QTest::newRow("emissive") << "neon" << int(EmissiveMaterialClass);
        QTest::newRow("signage before road") << "road sign" << int(SignageMaterialClass);
        QTest::newRow("asphalt") << "tarmac" << int(AsphaltMaterialClass);
        QTest::newRow("concrete") << "kerb" << int(ConcreteMaterialClass);
        QTest::newRow("dirt") << "gravel" << int(DirtMaterialClass);
        QTest::newRow("grass") << "turf" << int(GrassMaterialClass);
        QTest::newRow("rubber") << "tyre" << int(RubberMaterialClass);
        // Steel or metal alone is plain metal. A further word for colour or paint turns it into
        // painted metal, as the next two rows show.
        QTest::newRow("metal alone") << "steel" << int(MetalMaterialClass);
        QTest::newRow("steel and colour") << "steel colour" << int(PaintedMetalMaterialClass);
        QTest::newRow("metal and paint") << "metal paint" << int(PaintedMetalMaterialClass);
        QTest::newRow("plastic") << "vinyl" << int(PlasticMaterialClass);
        // Neutral has to be earned by a word such as "generic". Text without a known word, as in
        // the next row, is Unknown.
        QTest::newRow("neutral") << "generic" << int(NeutralMaterialClass);
        QTest::newRow("nothing") << "xyz" << int(UnknownMaterialClass);
    }

    void keywordGroupsDecideInTheirOrder()
    {
        QFETCH(QString, text);
        QFETCH(int, materialClass);
        QCOMPARE(classifyMaterialText(text.toStdString()), materialClass);
    }

    void rulesDecideInTheirOrder_data()
    {
        using fixtures::Material;
        QTest::addColumn<PhysicsSandboxRenderMaterial>("material");
        QTest::addColumn<MaterialClassObject>("object");
        QTest::addColumn<int>("materialClass");
        // The surface number outranks both the text "water" and the road block.
        QTest::newRow("turbo surface") << Material(26, "water") << Block("Road") << int(TurboMaterialClass);
        QTest::newRow("water surface") << Material(13) << Block("Road") << int(WaterMaterialClass);
        PhysicsSandboxRenderMaterial water = Material(16);
        // The flag alone makes this water. Surface 16 gives asphalt in the start line row below.
        water.water = true;
        QTest::newRow("water bitmap") << water << Block("Road") << int(WaterMaterialClass);
        // This row and the next differ only in the ground flag, which turns the same material from
        // concrete into grass.
        QTest::newRow("concrete ground") << Material(0) << Block("Plain", true) << int(GrassMaterialClass);
        QTest::newRow("concrete not ground") << Material(0) << Block("Plain") << int(ConcreteMaterialClass);
        // The same block word gives three classes by surface: 28 start/finish, 22 emissive, and 16
        // is not claimed by the start line rule, so a later rule makes it asphalt.
        QTest::newRow("start line 28") << Material(28) << Block("RoadStartLine") << int(StartFinishMaterialClass);
        QTest::newRow("start line 22") << Material(22) << Block("StartLine") << int(EmissiveMaterialClass);
        QTest::newRow("start line 16 goes on") << Material(16) << Block("StartLine") << int(AsphaltMaterialClass);
        QTest::newRow("checkpoint 28") << Material(28) << Block("Checkpoint") << int(CheckpointMaterialClass);
        QTest::newRow("turbo block 22") << Material(22) << Block("TurboRoad") << int(EmissiveMaterialClass);
        // The block name holds both Dirt and Road, and dirt wins.
        QTest::newRow("dirt block") << Material(6) << Block("DirtRoad") << int(DirtMaterialClass);
        QTest::newRow("road block") << Material(18) << Block("RoadMain") << int(AsphaltMaterialClass);
        QTest::newRow("grass block") << Material(20) << Block("GrassHill") << int(GrassMaterialClass);
        // Without the blanking this name would contain "cement" and come out as concrete, as the
        // next row does.
        QTest::newRow("replacement is no cement")
            << Material(31, "PlatformReplacement") << Block("Stand") << int(UnknownMaterialClass);
        QTest::newRow("cement") << Material(31, "PlatformCement") << Block("Stand") << int(ConcreteMaterialClass);
        MaterialClassObject flags{"Stand", {}, "Flags", false};
        QTest::newRow("flags object 28") << Material(28) << flags << int(SignageMaterialClass);
        // The class words stand only in the bitmap path, so this shows that paths are searched as
        // well as names.
        QTest::newRow("bitmap words") << WithBitmap(Material(31), "Diffuse", "Steel_Colour.dds") << Block("Stand")
                                      << int(PaintedMetalMaterialClass);
        PhysicsSandboxRenderMaterial shader = Material(31);
        // The capital letters and the backslash must not hide the word.
        shader.shaderPath = "Shaders\\Glass.Shader";
        QTest::newRow("shader path") << shader << Block("Stand") << int(GlassMaterialClass);
        PhysicsSandboxRenderMaterial cube = Material(4);
        cube.cubeMap = true;
        QTest::newRow("cube map") << cube << Block("Stand") << int(NeutralMaterialClass);
        // No word helps here, so the surface number alone picks the class.
        QTest::newRow("surface table") << Material(9) << Block("Stand") << int(RubberMaterialClass);
        // Surface 31 has no class of its own, which is why the text rows above use it: whatever
        // class they get comes from the words.
        QTest::newRow("surface above the table") << Material(31) << Block("Stand") << int(UnknownMaterialClass);
    }

    void rulesDecideInTheirOrder()
    {
        QFETCH(PhysicsSandboxRenderMaterial, material);
        QFETCH(MaterialClassObject, object);
        QFETCH(int, materialClass);
        QCOMPARE(classifyMaterial(material, object), materialClass);
    }
};

QUENWICK_APP_TEST(MaterialClassTest)

}  // namespace material_class_test

#include "MaterialClassTest.moc"
