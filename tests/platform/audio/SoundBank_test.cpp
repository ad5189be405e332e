// The sound bank as a registry: recipes by name, made once, replaced, silent when unknown.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/SoundBank.h"

using namespace vx;

namespace {

int calls = 0;
synth::Samples Beep() {
    ++calls;
    return synth::Samples(441, 0.5f);
}
synth::Samples Hum() {
    return synth::Samples(882, 0.25f);
}

TEST(SoundBankRegistry, MakesARecipeOnceKeepsOrderAndReplacesByName) {
    SoundBank::Register("test_beep", Beep);
    SoundBank::Register("test_hum", Hum, true, true);
    const auto& names = SoundBank::Names();
    auto beep = std::find(names.begin(), names.end(), "test_beep");
    auto hum = std::find(names.begin(), names.end(), "test_hum");
    ASSERT_NE(beep, names.end());
    EXPECT_LT(beep, hum);
    EXPECT_TRUE(SoundBank::IsLoop("test_hum") && SoundBank::IsMusic("test_hum"));
    EXPECT_FALSE(SoundBank::IsLoop("test_beep") || SoundBank::IsMusic("test_beep"));

    calls = 0;
    AudioClipPtr a = SoundBank::Get("test_beep");
    EXPECT_EQ(SoundBank::Get("test_beep"), a);
    EXPECT_EQ(calls, 1) << "made once";
    EXPECT_NEAR(a->length, 0.01f, 1e-6f);

    // A new recipe for a name forgets the clip made from the old one, and lists it once.
    SoundBank::Register("test_beep", Hum);
    EXPECT_EQ(SoundBank::Get("test_beep")->samples.size(), 882u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "test_beep"), 1);
}

}  // namespace
