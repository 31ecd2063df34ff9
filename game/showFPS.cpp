/*
 * Writes the frame rate to the text component beside it, at intervals counted from the last
 * update.
 */
#include "game/showFPS.h"

#include <cmath>
#include <cstdio>

#include "runtime/time/Time.h"
#include "runtime/ui/Text.h"

std::string showFPS::FormatRate(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::round(static_cast<double>(value) * 100.0) / 100.0);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // "60.00" has become "60." here and ends as "60"; "0.50" ends as ".5", and zero ends as an
    // empty string.
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s.starts_with("0")) s.erase(0, 1);
    if (s.starts_with("-0")) s.erase(1, 1);
    return s;
}

void showFPS::OnStart() {
    m_text = GetComponent<rt::Text>();
    starTime = rt::Time::time();
}

void showFPS::OnFrame() {
    const float now = rt::Time::time();
    if (now - starTime <= interval) return;
    // A smoothed step of 0 would divide by zero, so the old text stays.
    const float smooth = rt::Time::smoothedStep();
    if (m_text && smooth > 0) m_text->SetText("FPS: " + FormatRate(1.0f / smooth));
    starTime = now;
}
