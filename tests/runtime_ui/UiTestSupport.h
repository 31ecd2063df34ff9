#pragma once

#include "tests/support/InputFeed.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UIRegistration.h"
#include "runtime/ui/UiRect.h"

namespace brimo::test {

/// An engine on a simulated clock with a 1080 × 1920 screen and the UI components known.
class UiTest : public testing::Test {
  protected:
    UiTest() {
        rt::Screen::SetSize(1080, 1920);
        rt::RegisterUIComponents();
    }

    rt::Scene& scene() { return engine.scene(); }

    rt::Canvas* MakeCanvas(const std::string& name, int order = 0,
                           rt::SceneObject* parent = nullptr) {
        rt::SceneObject* o = scene().CreateObject(name, parent);
        o->AddComponent<rt::UiRect>();
        auto* c = o->AddComponent<rt::Canvas>();
        c->SetOrder(order);
        return c;
    }

    /// A rect centred on its parent's centre at `pos`, `size` large.
    rt::UiRect* MakeRect(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos,
                         rt::Vec2 size) {
        rt::SceneObject* o = scene().CreateObject(name, &parent);
        auto* r = o->AddComponent<rt::UiRect>();
        r->SetSize(size);
        r->SetPlace(pos);
        return r;
    }

    rt::Image* MakeImage(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos,
                         rt::Vec2 size) {
        return MakeRect(parent, name, pos, size)->object().AddComponent<rt::Image>();
    }

    /// Screen point of a canvas-space offset from the screen centre (overlay, scale 1).
    static rt::Vec2 Centre(rt::Vec2 offset = {}) { return rt::Vec2{540, 960} + offset; }

    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60.0)};
};

}  // namespace brimo::test
