// Materials without metal are drawn with the lit programs' metal-free variants; anything with
// metal, by its look or by its own value, keeps the mirror.
#include "engine/render/Material.h"
#include "engine/render/gl/GlPrograms.h"

#include <gtest/gtest.h>

#include <optional>

TEST(LitProgramChoice, MetalFreeVariantOnlyWhenTheMaterialHasNoMetal)
{
    const ShaderLook wood{kLit, 0.32f, 0.0f, 0.10f}, metal{kLit, 0.85f, 1.0f, 0.6f};
    struct Case
    {
        const ShaderLook& look;
        std::optional<float> metallic; ///< the material's own value, when it sets one
        int program, expected;
    };
    const Case cases[] = {
        {wood, std::nullopt, kLit, kLitDull},
        {wood, std::nullopt, kLitFlat, kLitFlatDull},
        {wood, std::nullopt, kLitMask, kLitMaskDull},
        {metal, std::nullopt, kLitFlat, kLitFlat},
        {wood, 0.4f, kLitFlat, kLitFlat},      // a wood material made a little metal keeps it
        {metal, 0.0f, kLitMask, kLitMaskDull}, // a metal look turned off by the material
        {metal, -1.0f, kLit, kLitDull},        // below 0 draws as none
        {wood, std::nullopt, kMatteFlat, kMatteFlat},
        {wood, std::nullopt, kUnlit, kUnlit},
    };
    for (const Case& c : cases)
    {
        Material m("Wood");
        if (c.metallic) m.SetFloat("_Metallic", *c.metallic);
        EXPECT_EQ(GlPrograms::WithoutMetal(c.program, m, c.look), c.expected)
            << "program " << c.program << " metallic " << c.metallic.value_or(-99.0f);
    }
}
