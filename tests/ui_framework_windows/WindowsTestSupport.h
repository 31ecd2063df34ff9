#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/assets/Assets.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/tween/TweenEngine.h"
#include "tests/support/TempDir.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/ResourcesMgr.h"
#include "ui_framework/UIFrameworkRegistration.h"
#include "ui_framework/WindowBase.h"

namespace windows_test {

using vexa::uiframework::GameUIManager;
using vexa::uiframework::ResourcesMgr;
using vexa::uiframework::WindowBase;

/// What a view template for a test window says.
struct ViewOptions {
    std::string ctrlType = "UICtrlBase";
    bool controllerKeys = true;  ///< false: the component of ctrlType gets no controller keys
    std::string priority = "UILayer0";
    std::string openAnim = "None";
    std::string closeAnim = "None";
    float openTime = 0.25f, closeTime = 0.25f;
    bool useMask = false;
    float maskAlpha = 0.75f;
    std::string panelColor = "#FFFFFFFF";
    float x = 0, y = 0, w = 400, h = 400;  ///< panel rect in reference canvas units
    std::string marker = "Panel";          ///< name of the animated child
};

/// A camera-mode window view of a 1080 × 1920 reference canvas with one plain-colour panel.
inline std::string ViewJson(const ViewOptions& v) {
    auto num = [](float f) { return std::to_string(f); };
    return R"({"components": [
      {"type": "UiRect"},
      {"type": "Canvas", "placement": "Camera"},
      {"type": "CanvasScaler", "designSize": [1080, 1920]},
      {"type": ")" +
           v.ctrlType + "\"" +
           (v.controllerKeys
                ? R"(, "WindowPriority": ")" + v.priority + R"(", "WindowOpenAnim": ")" +
                      v.openAnim + R"(", "WindowCloseAnim": ")" + v.closeAnim +
                      R"(", "OpenAnimTime": )" + num(v.openTime) + R"(, "CloseAnimTime": )" +
                      num(v.closeTime) + R"(, "m_UseMask": )" + (v.useMask ? "true" : "false") +
                      R"(, "m_MaskAlpha": )" + num(v.maskAlpha)
                : std::string()) +
           R"(}],
      "children": [{"name": ")" +
           v.marker + R"(", "components": [
        {"type": "UiRect", "place": [)" +
           num(v.x) + ", " + num(v.y) + R"(], "size": [)" + num(v.w) + ", " + num(v.h) + R"(]},
        {"type": "Image", "color": ")" +
           v.panelColor + R"("}]}]})";
}

/// An engine on a simulated 60 Hz clock with tweens, a 1080 × 1920 screen, a main camera
/// and the framework's components, reading assets from a temporary folder that holds copies
/// of the real "UIRoot", "UIAutoMask" and example views plus whatever a test writes. View
/// lookups go to "UI/".
class WindowsTest : public ::testing::Test {
  protected:
    WindowsTest() {
        realAssets_ = rt::Assets::Root();
        rt::Screen::SetSize(1080, 1920);
        for (const char* file : {"UIRoot.json", "UIAutoMask.json", "UI/ExampleWindow.json",
                                 "UI/ExampleTopWindow.json"}) {
            std::filesystem::create_directories((dir_ / file).parent_path());
            std::filesystem::copy_file(realAssets_ / file, dir_ / file);
        }
        rt::Assets::SetRoot(dir_.path());
        rt::Assets::ClearCache();
        vexa::uiframework::RegisterUIFrameworkComponents();
        engine.AddSystem(std::make_unique<rt::TweenEngine>());

        rt::SceneObject* cam = scene().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<rt::Camera>();
        camera->SetHalfHeight(9.6f);  // 100 pixels per unit on a 1920-pixel screen
    }

    ~WindowsTest() override {
        // The open windows are static; none may outlive this engine.
        if (GameUIManager* m = manager()) m->CloseAllUI();
        engine.Frame();
        rt::Assets::SetRoot(realAssets_);
        rt::Assets::ClearCache();
    }

    rt::Scene& scene() { return engine.scene(); }
    GameUIManager* manager() { return GameUIManager::GetInstance(); }
    ResourcesMgr* resources() { return ResourcesMgr::GetInstance(); }

    /// Writes `assets/<path>.json`.
    void WriteAsset(const std::string& path, const std::string& json) {
        const std::filesystem::path file = dir_ / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
        rt::Assets::ClearCache();
    }
    void WriteView(const std::string& name, const ViewOptions& options,
                   const std::string& folder = "UI/") {
        WriteAsset(folder + name, ViewJson(options));
    }
    /// Opens with "UI/" on the search path.
    template <class T>
    T* Open() {
        resources()->SetLoadExtraPath("UI/");
        return manager()->OpenUI<T>();
    }
    void Frames(int n) { engine.RunFrames(n); }

    /// Children of the manager named `name` (views are renamed without "(Clone)").
    int ViewsNamed(const std::string& name) {
        int n = 0;
        for (rt::SceneObject* c : manager()->object().children())
            if (c->name() == name && !c->IsDestroyPending()) ++n;
        return n;
    }

    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60.0)};
    rt::Camera* camera = nullptr;

  private:
    std::filesystem::path realAssets_;
    brimo::test::TempDir dir_;
};

}  // namespace windows_test
