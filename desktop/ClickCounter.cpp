/*
 * Counts clicks on a template-supplied button and shows the total in a label and the log. The
 * template keys at the end must match the names Deserialize reads.
 */
#include "desktop/ClickCounter.h"

#include <string>

#include "runtime/core/TemplateFormat.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

namespace brimo {

void ClickCounter::Deserialize(const rt::TemplateProps& props) {
    button_ = props.Get<rt::Button>("button");
    label_ = props.Get<rt::Text>("label");
}

void ClickCounter::OnStart() {
    // Without a button nothing is counted; without a label the count still runs and reaches the
    // log.
    if (!button_) return;
    button_->onClick.AddListener([this] {
        ++clicks_;
        if (label_) label_->SetText("已点击 " + std::to_string(clicks_) + " 次");
        rt::Log::Info("demo button clicked " + std::to_string(clicks_) + " times");
    });
}

namespace {

constexpr rt::TemplateKey kClickCounter[] = {
    {"button", rt::key::Node, "", "The Button whose clicks are counted."},
    {"label", rt::key::Node, "", "The Text that shows the count."},
};

}  // namespace

void RegisterDesktopComponents() {
    rt::RegisterTemplateType<ClickCounter>(
        "ClickCounter", "Demo: counts the clicks on a button into a label.", {kClickCounter});
}

}  // namespace brimo
