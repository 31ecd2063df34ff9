/*
 * Reads a window's settings from its template, makes sure the view root has a canvas, and forwards
 * the frame tick to an optional handler. WindowBase later reads these settings for layout,
 * animation and the mask.
 */
#include "ui_framework/UICtrlBase.h"

#include <string>
#include <utility>

#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Canvas.h"

namespace vexa::uiframework {
namespace {

// Enums in templates are written by name, as the editor shows them, or by number.
EWindowAnim ReadAnim(const rt::TemplateProps& props, std::string_view key, EWindowAnim def) {
    if (!props.Has(key)) return def;
    const std::string text = props.String(key, "");
    if (text == "None") return EWindowAnim::None;
    if (text == "Scale") return EWindowAnim::Scale;
    // The fallback -1 matches neither accepted value, so unreadable input reaches the error below
    // and keeps the default.
    const int value = props.Int(key, -1);
    if (value == 0 || value == 1) return static_cast<EWindowAnim>(value);
    rt::Log::Error("UICtrlBase on " + props.owner().name() + ": unknown " + std::string(key) +
                   " '" + (text.empty() ? std::to_string(value) : text) + "'");
    return def;
}

EWindowPriority ReadPriority(const rt::TemplateProps& props, EWindowPriority def) {
    constexpr std::string_view key = "WindowPriority";
    if (!props.Has(key)) return def;
    std::string text = props.String(key, "");
    // A number is turned into text, so 40 becomes "40" and both spellings go through the same
    // parser.
    if (text.empty()) text = std::to_string(props.Int(key, -1));
    if (auto p = ParseWindowPriority(text)) return *p;
    rt::Log::Error("UICtrlBase on " + props.owner().name() + ": unknown WindowPriority '" + text +
                   "'");
    return def;
}

}  // namespace

void UICtrlBase::AddUpdateAction(std::function<void()> handler) {
    updateAction = std::move(handler);
}

void UICtrlBase::Deserialize(const rt::TemplateProps& props) {
    // Each field passes its current value as the default, so an absent property leaves it as it
    // was.
    WindowPriority = ReadPriority(props, WindowPriority);
    WindowOpenAnim = ReadAnim(props, "WindowOpenAnim", WindowOpenAnim);
    OpenAnimTime = props.Float("OpenAnimTime", OpenAnimTime);
    WindowCloseAnim = ReadAnim(props, "WindowCloseAnim", WindowCloseAnim);
    CloseAnimTime = props.Float("CloseAnimTime", CloseAnimTime);
    m_UseMask = props.Bool("m_UseMask", m_UseMask);
    m_MaskAlpha = props.Float("m_MaskAlpha", m_MaskAlpha);
}

void UICtrlBase::OnCreate() {
    rt::Canvas* canvas = GetComponent<rt::Canvas>();
    if (!canvas) canvas = object().AddComponent<rt::Canvas>();
    // Set before BindControls so that subclasses can use the canvas there. An OnCreate override
    // that skips the base leaves this null, and WindowBase::UpdateLayoutLevel then does nothing.
    ctrlCanvas = canvas;
    BindControls();
}

void UICtrlBase::OnFrame() {
    if (updateAction) updateAction();
}

}  // namespace vexa::uiframework
