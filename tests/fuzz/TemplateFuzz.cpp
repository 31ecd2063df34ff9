// Templates parsed and cloned with the runtime's and the platform's component types, plus a
// probe that reads every key of its node through every accessor.
#include <memory>

#include "platform/PlatformComponents.h"
#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/audio/AudioComponents.h"
#include "runtime/core/TemplateFormat.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/ui/UIRegistration.h"
#include "tests/fuzz/FuzzSupport.h"
#include "ui_framework/UIFrameworkRegistration.h"

namespace {

// Only the act of reading matters here, so the values are thrown away. A key may be missing or
// hold another kind of value than the accessor asks for, and each such mix has to get through
// without a crash.
struct Probe : rt::Component {
    void Deserialize(const rt::TemplateProps& p) override {
        for (const char* key : {"a", "b", "c", "type", "enabled", "name"}) {
            (void)p.Has(key);
            (void)p.Bool(key);
            (void)p.Int(key);
            (void)p.Float(key);
            (void)p.String(key);
            (void)p.GetVec2(key);
            (void)p.GetVec3(key);
            (void)p.GetColor(key);
            (void)p.Floats(key);
            (void)p.Strings(key);
            (void)p.Node(key);
            (void)p.Nodes(key);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    // The lambda runs once, on the first input, so the component types are registered before the
    // first Parse. The engine is kept for the whole process and shared by later inputs.
    static rt::Engine* engine = [] {
        rt::Screen::SetSize(1080, 1920);
        rt::RegisterUIComponents();
        rt::RegisterRenderComponents();
        rt::RegisterPhysicsComponents();
        rt::RegisterAudioComponents();
        VexaGames::Utils::RegisterPlatformComponents();
        vexa::uiframework::RegisterUIFrameworkComponents();
        static constexpr rt::TemplateKey kKeys[] = {{"a", rt::key::Text, "", "probed"},
                                                    {"b", rt::key::Text, "", "probed"},
                                                    {"c", rt::key::Text, "", "probed"},
                                                    {"name", rt::key::Text, "", "probed"}};
        rt::RegisterTemplateType<Probe>("Probe", "Reads every key through every accessor.",
                                        {kKeys});
        return new rt::Engine();
    }();
    // Text that yields no template ends the input here, before the shared scene is touched.
    auto tpl = rt::Template::Parse(brimo::fuzz::Text(data, size), "Fuzz");
    if (!tpl) return 0;
    (void)tpl->HasComponentType("Probe");
    // Clone builds the objects and one frame runs them. A standard exception from either is an
    // accepted outcome for odd input; anything else still reaches the fuzzer.
    try {
        engine->scene().Clone(*tpl);
        engine->Frame();
    } catch (const std::exception&) {
    }
    // Placed after the try block so that it also runs when Clone or Frame threw. Objects left
    // behind would carry over into the next input and make a failure hard to reproduce.
    engine->scene().DestroyAll();
    return 0;
}
