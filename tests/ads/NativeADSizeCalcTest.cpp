// Native-ad placement in screen pixels from a reference layout.
#include <gtest/gtest.h>

#include "ads/NativeADSizeCalc.h"
#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/UIRegistration.h"
#include "tests/platform/PlatformTestSupport.h"

namespace brimo::test {
namespace {

using VexaGames::ad::NativeADSizeCalc;

// Builds layouts from JSON and measures the slot in them. The component types must be registered
// before a template naming them is parsed, hence the constructor. The screen size is global and is
// put back for later tests.
class NativeADSizeCalcTest : public ::testing::Test {
  protected:
    NativeADSizeCalcTest() {
        rt::RegisterUIComponents();
        NativeADSizeCalc::RegisterType();
    }
    ~NativeADSizeCalcTest() override { rt::Screen::SetSize(1080, 1920); }

    /// A screen-overlay layout with a `w` × `h` slot at `at` from the screen centre.
    NativeADSizeCalc& Layout(int screenW, int screenH, rt::Vec2 at, rt::Vec2 size = {600, 300}) {
        // Set before the clone, so that the layout comes into a screen of the size under test.
        rt::Screen::SetSize(screenW, screenH);
        const std::string json = R"({"name": "Layout", "components": [
            {"type": "UiRect"}, {"type": "Canvas", "placement": "Overlay"},
            {"type": "CanvasScaler", "designSize": [1080, 1920]},
            {"type": "NativeADSizeCalc", "canvas": ".", "adRect": "Slot"}],
          "children": [{"name": "Slot", "components": [{"type": "UiRect",
            "place": [)" + std::to_string(at.x) +
                                 "," + std::to_string(at.y) + R"(], "size": [)" +
                                 std::to_string(size.x) + "," + std::to_string(size.y) + "]}]}]}";
        auto tpl = rt::Template::Parse(json, "Layout");
        // The clone's result is not kept: Instance() has to find the component that came in with
        // it.
        engine.scene().Clone(*tpl);
        return *NativeADSizeCalc::Instance();
    }
    // Reads the scaler's weight on the calculator's own object: 0 scales by the screen's width, 1
    // by its height.
    float Match() {
        return NativeADSizeCalc::Instance()
            ->object()
            .GetComponent<rt::CanvasScaler>()
            ->heightWeight();
    }

    // Declared before engine and so destroyed after it, which keeps it there for lines logged
    // during the engine's shutdown.
    LogLines log;
    rt::Engine engine;
};

// The centre is (540, 960), so left is 540 - 300 = 240 and top 960 - 150 = 810. A given size
// replaces the slot's: a height of 100 puts the top at 960 - 50 = 910.
TEST_F(NativeADSizeCalcTest, ACentredSlotOnAPhoneScreen) {
    NativeADSizeCalc& calc = Layout(1080, 1920, {0, 0});
    EXPECT_EQ(Match(), 0.0f) << "ratio 1.78 matches the width";
    EXPECT_EQ(calc.GetNaiveWidth(), 600);
    EXPECT_EQ(calc.GetNativeHeight(), 300);
    EXPECT_EQ(calc.GetScreenPos(), (rt::Vec2{540, 960}));
    EXPECT_EQ(calc.GetNativeLeft(), 240);
    EXPECT_EQ(calc.GetNativeTop(), 810);
    EXPECT_EQ(calc.GetNativeLeft(840), 120);
    EXPECT_EQ(calc.GetNativeTop(100), 910);
    EXPECT_EQ(calc.GetNaiveWidth(100), 100);
    EXPECT_FALSE(log.Contains("原生的播放位置可能有误"));
}

// The slot's centre is (740, 1460) with y pointing up. Left is measured from the right edge, 1080
// - 740 - 300 = 40, and top from the upper one, 1920 - 1460 - 150 = 310.
TEST_F(NativeADSizeCalcTest, TheLeftMirrorsAboutTheCentreAndACentredWidthIgnoresTheSlot) {
    NativeADSizeCalc& calc = Layout(1080, 1920, {200, 500});
    EXPECT_EQ(calc.GetNativeLeft(), 1080 - 740 - 300);
    EXPECT_EQ(calc.GetNativeTop(), 1920 - 1460 - 150);
    EXPECT_EQ(calc.GetNativeLeft(840), 120);
    EXPECT_EQ(calc.GetNativeLeft(841), 119) << "(1080 - 841) div 2";
}

// The scale is 1350 / 1920 = 0.703125. 600 becomes 421.875 and 300 becomes 210.9375; both are cut,
// not rounded, to 421 and 210.
TEST_F(NativeADSizeCalcTest, ASquatScreenMatchesTheHeight) {
    NativeADSizeCalc& calc = Layout(1080, 1350, {0, 0});
    EXPECT_EQ(Match(), 1.0f) << "ratio 1.25";
    const float s = 1350.0f / 1920.0f;
    EXPECT_EQ(calc.GetNaiveWidth(), static_cast<int>(600 * s));
    EXPECT_EQ(calc.GetNativeHeight(), static_cast<int>(300 * s));
}

// The centre lies at 960 + 3000 = 3960, so the top is -2190. It is returned as it is, not clamped
// to the screen.
TEST_F(NativeADSizeCalcTest, ASlotOffTheScreenIsLoggedAndStillMeasured) {
    NativeADSizeCalc& calc = Layout(1080, 1920, {0, 3000});
    EXPECT_EQ(calc.GetNativeTop(), 1920 - 3960 - 150);
    EXPECT_TRUE(log.Has(rt::LogType::Error, "原生的播放位置可能有误！请及时修复"));
}

// No layout is cloned here, so the first Instance() call has to make its own.
TEST_F(NativeADSizeCalcTest, TheBuiltInLayoutFollowsTheMainCameraAndLiesOnTheScreen) {
    rt::Screen::SetSize(1080, 1920);
    rt::SceneObject* cam = engine.scene().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    // A half height of 9.6 spreads 19.2 world units over 1920 px, which is 100 px to a unit.
    cam->AddComponent<rt::Camera>()->SetHalfHeight(9.6f);
    NativeADSizeCalc* calc = NativeADSizeCalc::Instance();
    ASSERT_NE(calc, nullptr);
    EXPECT_NEAR(calc->GetScreenPos().x, 540, 0.5);
    EXPECT_EQ(calc->GetNativeLeft(), (1080 - calc->GetNaiveWidth()) / 2);
    EXPECT_GT(calc->GetNativeTop(), 960) << "in the lower half";
    EXPECT_LT(calc->GetNativeTop() + calc->GetNativeHeight(), 1920);
    EXPECT_FALSE(log.Contains("原生的播放位置可能有误"));
    EXPECT_EQ(NativeADSizeCalc::Instance(), calc) << "made once";
}

}  // namespace
}  // namespace brimo::test
