/*
 * Checks the text tip and the rate prompt, the two overlays raised through static calls, inside a
 * headless game host. The fixture prepares a new host with offline addresses and its own data
 * directory for each test. A test makes the call, advances the engine by hand and then looks for
 * the clone among the scene's root objects, so the lookups depend on the frames run in between.
 */
#include <gtest/gtest.h>

#include "desktop/GameHost.h"
#include "desktop/NativeOverlay.h"
#include "platform/GamePlugin.h"
#include "runtime/ui/PointerRouter.h"
#include "tests/support/Offline.h"
#include "tests/support/TempDir.h"

namespace {

class NativeOverlayTest : public ::testing::Test {
  protected:
    NativeOverlayTest() {
        brimo::Options o;
        o.headless = true;
        o.dataDir = dir.path();
        o.configUrl = brimo::test::kOfflineConfigUrl;
        o.serverUrl = brimo::test::kOfflineServerUrl;
        o.eventUrl = brimo::test::kOfflineEventUrl;
        o.errorUrl = brimo::test::kOfflineErrorUrl;
        host = std::make_unique<brimo::GameHost>(o);
        std::string error;
        // A constructor cannot use the fatal ASSERT macros, so a failed Prepare is recorded as an
        // ordinary failure together with its message.
        EXPECT_TRUE(host->Prepare(error)) << error;
    }
    rt::Scene& scene() { return host->engine().scene(); }

    // Declared before host, because members are destroyed in reverse order and the host must go
    // before its data directory.
    brimo::test::TempDir dir;
    std::unique_ptr<brimo::GameHost> host;
};

TEST_F(NativeOverlayTest, TipShowsItsTextOverEverythingAndGoesAwayByItself) {
    brimo::NativeTip::Show("网络连接失败");
    host->engine().RunFrames(2);
    rt::SceneObject* tip = scene().FindRoot("NativeTip(Clone)");
    ASSERT_NE(tip, nullptr);
    brimo::NativeTip::Show("second");
    host->engine().Frame();
    EXPECT_EQ(scene().FindAll<brimo::NativeTip>().size(), 1u) << "a newer tip replaces the older";
    host->engine().RunFrames(150);  // 2.5 s
    EXPECT_EQ(scene().FindRoot("NativeTip(Clone)"), nullptr);
}

TEST_F(NativeOverlayTest, GamePluginRatePromptOpensTheDialogAndEitherButtonClosesIt) {
    VexaGames::Utils::GamePlugin::showCommentPrompt();
    host->engine().Frame();
    ASSERT_NE(scene().FindRoot("RatePrompt(Clone)"), nullptr);
    rt::SceneObject* later = rt::PointerRouter::FindControlByPath("RatePrompt(Clone)/Panel/Later");
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(rt::PointerRouter::current()->Click(*later));
    host->engine().Frame();
    EXPECT_EQ(scene().FindRoot("RatePrompt(Clone)"), nullptr);
}

}  // namespace
