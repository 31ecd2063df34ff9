/*
 * Declares to the template system which components of the reward layer a template can name and
 * which keys they take. Constant tables give a key's name, the kind of its value, its default
 * written as text, and a description. Two functions, one for the gold parts and one for the
 * red-packet parts, register each type under a string name with a summary and its tables; window
 * controllers also get the window framework's shared keys. Nothing here builds a component or
 * reads a template. Key names are plain strings, so the compiler won't notice when one stops
 * matching the component that uses it.
 */
#include "red_packet/RedPacketComponentTypes.h"

#include "net/TipsManager.h"
#include "red_packet/BubblePlane.h"
#include "red_packet/GetCashWindowCtrl.h"
#include "red_packet/GoldInfoWindow.h"
#include "red_packet/GoldPlane.h"
#include "red_packet/LabelFit.h"
#include "red_packet/ReceiveGoldWindow.h"
#include "red_packet/Red1AbroadPayImg.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketRedMoveManager.h"
#include "red_packet/RedPacketVariant.h"
#include "runtime/core/TemplateFormat.h"
#include "ui_framework/UIFrameworkRegistration.h"

namespace vexa {

namespace {

using rt::TemplateKey;
namespace key = rt::key;

// key::Node covers a Text, a Button and a plain object alike, here and in the tables below, so
// only the description tells which component the node has to carry. Both buttons open the same
// window, but coins land on showBtn, so its place decides where their flight ends.
constexpr TemplateKey kGoldPlane[] = {
    {"allObj", key::Node, "", "The whole counter, shown when the gold layer is on."},
    {"moneyNum", key::Node, "", "The Text of the gold."},
    {"showBtn", key::Node, "", "A Button that opens the gold window; coins land on it."},
    {"show2Btn", key::Node, "", "Another Button that opens the gold window."},
};

// The default is in words because it depends on the label's own font: a template size of 40 gives
// a floor of 20. A line still too wide at the floor is not shrunk further.
constexpr TemplateKey kLabelFit[] = {
    {"smallest", key::Integer, "half the template's size",
     "The smallest font size the label shrinks to when its line is wider than its rect."},
};

// With the defaults the area spans -300 to 300 across and -200 to 200 up; the margin of 50 leaves
// -250 to 250 and -150 to 150. Crossing those 500 units at 180 per second takes about 2.8 seconds,
// and one squash plus one stretch takes 1.3. A margin of half the shorter side, 200 here, would
// leave no room to drift that way. moveBox spells out its form in the kind column because it is a
// pair of numbers.
constexpr TemplateKey kBubblePlane[] = {
    {"clickBtn", key::Node, "", "The bubble's Button; its activity is the bubble's visibility."},
    {"moveBox", "[width, height]", "[600, 400]",
     "The area the bubble drifts in, centred on its parent's origin."},
    {"scaleCurve", key::Curve, "ease in and out", "The easing of the squash and stretch."},
    {"bubbleRadius", key::Number, "50", "Margin kept from the area's edges."},
    {"scaleDuration", key::Number, "0.65", "Seconds of one squash or stretch."},
    {"scaleSize", key::Number, "0.1", "Amount of squash and stretch."},
    {"moveSpeed", key::Number, "180", "Units per second."},
};

// This toast has its own nodes, apart from those in kTips, so restyling one toast leaves the other
// as it was.
constexpr TemplateKey kBubbleManager[] = {
    {"tipsText", key::Node, "", "The Text of the bubble layer's toast."},
    {"tipsBG", key::Node, "", "The Image behind it, which rises."},
};

// Only the picture is set here; the landing place belongs to the gold counter, as showBtn in
// kGoldPlane.
constexpr TemplateKey kRedMove[] = {
    {"Gold", key::Sprite, "", "The picture of a flying coin."},
};

// The rows share one description, so the key alone tells the pictures apart. The last key lacks
// the Icon ending that the fourteen before it have, so a name built by adding that ending would
// miss it.
constexpr TemplateKey kPayImg[] = {
    {"PayPayIcon", key::Sprite, "", "Payout-service icon."},
    {"GooglePlayIcon", key::Sprite, "", "Payout-service icon."},
    {"NubackIcon", key::Sprite, "", "Payout-service icon."},
    {"BancoIcon", key::Sprite, "", "Payout-service icon."},
    {"MoMoIcon", key::Sprite, "", "Payout-service icon."},
    {"ZaloIcon", key::Sprite, "", "Payout-service icon."},
    {"GCashIcon", key::Sprite, "", "Payout-service icon."},
    {"PayMayaIcon", key::Sprite, "", "Payout-service icon."},
    {"OVOIcon", key::Sprite, "", "Payout-service icon."},
    {"DANAIcon", key::Sprite, "", "Payout-service icon."},
    {"GojekIcon", key::Sprite, "", "Payout-service icon."},
    {"LinkAjaIcon", key::Sprite, "", "Payout-service icon."},
    {"TrueMoneyIcon", key::Sprite, "", "Payout-service icon."},
    {"KPlusIcon", key::Sprite, "", "Payout-service icon."},
    {"AirPay", key::Sprite, "", "Payout-service icon."},
};

// At the default speed a strip 1000 units long passes in 5 seconds.
constexpr TemplateKey kIconMove[] = {
    {"moveSpeed", key::Number, "200", "Units per second the strip scrolls."},
};

// The money keys come in two sets of three: without a suffix they serve the withdrawal of 100,
// with a 2 at the end the withdrawal of 200. Swapping nodes between the sets would show one
// amount's progress beside the other's button.
constexpr TemplateKey kGoldInfoCtrl[] = {
    {"closeBtn", key::Node, "", "The close Button."},
    {"title", key::Node, "", "The title Text."},
    {"helpBtn", key::Node, "", "The Button that opens the gold help window."},
    {"goldProgress", key::Node, "", "The Text of the gold towards a gold withdrawal."},
    {"goldCashBtn", key::Node, "", "The Button of a gold withdrawal."},
    {"moneyProgress", key::Node, "", "The Text of the money towards a withdrawal of 100."},
    {"moneyProgress2", key::Node, "", "The Text of the money towards a withdrawal of 200."},
    {"moneyProgressTips", key::Node, "", "The Text of what a withdrawal of 100 needs."},
    {"moneyCashBtn", key::Node, "", "The Button of a withdrawal of 100."},
    {"moneyCashBtn2", key::Node, "", "The Button of a withdrawal of 200."},
    {"moneyProgressTips2", key::Node, "", "The Text of what a withdrawal of 200 needs."},
};

constexpr TemplateKey kGoldHelpCtrl[] = {
    {"closeBtn", key::Node, "", "The close Button."},
    {"title", key::Node, "", "The title Text."},
    {"desc", key::Node, "", "The Text of how gold is earned."},
};

constexpr TemplateKey kReceiveGoldCtrl[] = {
    {"closeBtn", key::Node, "", "The close Button."},
    {"confirmBtn", key::Node, "", "The confirm Button (it closes the window too)."},
    {"moneyNum", key::Node, "", "The Text of the gold won."},
    {"adRect", key::Node, "", "The UiRect where the native ad goes."},
    {"nativeX", key::Node, "", "A Slider of the layout."},
};

// The account field is spelled accountInput here but acountInput in kRedEnvelope, and the label
// accountText likewise, so rows can't be copied between the two tables unchanged. This form also
// has no phone field.
constexpr TemplateKey kGetCashCtrl[] = {
    {"fillInfoObj", key::Node, "", "The form panel."},
    {"closeBtn", key::Node, "", "The close Button."},
    {"cashLimitText", key::Node, "", "The Text of the amount asked for."},
    {"accountInput", key::Node, "", "The InputField of the payout account."},
    {"nameInput", key::Node, "", "The InputField of the name."},
    {"submitBtn", key::Node, "", "The submit Button."},
    {"subInfoObj", key::Node, "", "The submitted panel."},
    {"accountText", key::Node, "", "The Text of the account on the submitted panel."},
    {"idText", key::Node, "", "The Text of the player's id on the submitted panel."},
};

// The text is a child of the image, so moving or hiding tipsFather takes the message with it.
constexpr TemplateKey kTips[] = {
    {"tips", key::Node, "", "The Text of the toast."},
    {"tipsFather", key::Node, "", "The Image behind it, parent of the text."},
};

// Abroad, a label takes its text from the string table when abroadKey is given, and abroad then
// has no effect. `only` decides visibility rather than wording: "abroad" hides the view in the
// domestic variant.
constexpr TemplateKey kVariant[] = {
    {"domestic", key::Text, "\"\"", "The label's text in the domestic variant."},
    {"abroad", key::Text, "\"\"", "Its text abroad."},
    {"abroadKey", key::Text, "\"\"", "A key of the string table, used abroad instead of `abroad`."},
    {"only", "\"domestic\" | \"abroad\" | \"\"", "\"\"", "Shown in that variant alone."},
};

// Several nodes depend on the variant or the limit. SetCashLimit writes fillInfoCashTips,
// cashNoEnoughTips and recordInfoCashLimitTips, so text typed into the template there is replaced.
// Opening the record hides the last of these when it repeats recordCashNum. haveOpenGetCashTitle
// is hidden on the domestic balance panel and abroad appears once the balance reaches the limit. A
// missing phoneInput reads as empty text, which stops the domestic form at its phone check; abroad
// a fixed number is sent instead. idText gets a prefix made from the answer's uuid before the
// player's id.
constexpr TemplateKey kRedEnvelope[] = {
    {"RedEnvelope", key::Node, "", "Root of the whole layer's display."},
    {"mask", key::Node, "",
     "Full-screen blocker behind any open panel; while it is active a panel counts as open."},
    {"getCash", key::Node, "", "Head-up money button, shown while no packet is held."},
    {"cashNum", key::Node, "", "Text: the head-up money label."},
    {"cashRecordBtn", key::Node, "", "Record button, shown once a withdrawal record exists."},
    {"getAD", key::Node, "",
     "Head-up red-packet icon, shown while a packet is held; its child \"Icon\" wiggles."},
    {"haveOne", key::Node, "", "The packet that flies into the icon."},
    {"waitOpen", key::Node, "", "The wait-open panel."},
    {"waitOpenClickButton", key::Node, "", "Button of the wait-open panel that opens the packet."},
    {"waitOpenHint", key::Node, "", "The wait-open panel's line that asks for the video, hidden where the text above asks already."},
    {"haveOpenHeader", key::Node, "", "The opened panel's red header (a UiRect), sized to the texts on it."},
    {"waitOpenDesc", key::Node, "", "Text of the wait-open panel."},
    {"abroadWaitOpenTitle", key::Node, "", "Title Text of the wait-open panel abroad."},
    {"waitOpenClose", key::Node, "", "Close Button of the wait-open panel."},
    {"haveOpen", key::Node, "", "The opened panel."},
    {"currRedNum", key::Node, "", "Text of the amount won."},
    {"allRedNum", key::Node, "", "Text of the balance."},
    {"haveOpenCashTips", key::Node, "", "Text of the withdrawal progress on the opened panel."},
    {"haveOpenTitle", key::Node, "", "Title Text of the opened panel."},
    {"haveOpenGetCashTitle", key::Node, "", "Text of the opened panel's withdraw button."},
    {"haveOpenGetCashImg", key::Node, "", "Image of the opened panel's withdraw button."},
    {"getPacketEffectObj", key::Node, "", "The money-flight effect."},
    {"getPacketEffectText", key::Node, "", "Text of the money-flight effect."},
    {"getPacketEffectImgBg", key::Node, "", "Turning Image behind the money-flight effect."},
    {"cashTips", key::Node, "",
     "Panel telling that the money is below the limit; its first child pops in."},
    {"cashNoEnoughTips", key::Node, "", "Text of that panel."},
    {"fillInfo", key::Node, "", "The withdrawal form."},
    {"fillInfoCashTips", key::Node, "", "Text of the form."},
    {"nameInput", key::Node, "", "InputField of the name."},
    {"acountInput", key::Node, "", "InputField of the payout account."},
    {"phoneInput", key::Node, "", "InputField of the phone number."},
    {"SubInfo", key::Node, "", "The withdrawal-submitted panel."},
    {"acountText", key::Node, "", "Text of the account on that panel."},
    {"idText", key::Node, "", "Text of the player's id on that panel."},
    {"cashRecord", key::Node, "", "The last-withdrawal panel."},
    {"recordID", key::Node, "", "Text of the record's id."},
    {"recordDate", key::Node, "", "Text of the record's date."},
    {"recordCashNum", key::Node, "", "Text of the record's amount."},
    {"recordInfoCashLimitTips", key::Node, "", "Text of the record panel's limit."},
    {"winnerUrlBtn", key::Node, "", "Button that opens the winners page."},
    {"haveOpenClose", key::Node, "", "Close Button of the opened panel."},
    {"cashTipsConfirm", key::Node, "", "Confirm Button of the below-the-limit panel."},
    {"fillInfoSubmit", key::Node, "", "Submit Button of the form."},
    {"infoCloseButtons", key::Nodes, "[]",
     "The close Buttons of the form, the submitted and the record panels."},
};

}  // namespace

// The string given to each registration is separate from the C++ class, so renaming a class leaves
// the template name alone, while changing the string changes the name templates have to use.
void RegisterGoldComponentTypes() {
    using rt::RegisterTemplateType;
    // Fetched once and passed ahead of the own keys of the three gold window controllers below.
    const rt::TemplateKeys ctrl = uiframework::WindowControllerKeys();
    RegisterTemplateType<GoldPlane>(
        "GoldPlane", "A gold counter on a button that opens the gold window.", {kGoldPlane});
    RegisterTemplateType<BubblePlane>(
        "BubblePlane", "A tappable bubble drifting over the board; a tap asks for gold.",
        {kBubblePlane});
    RegisterTemplateType<BubbleManager>("BubbleManager", "The bubble layer's own toast.",
                                        {kBubbleManager});
    RegisterTemplateType<RedPacketRedMoveManager>(
        "RedPacketRedMoveManager", "Flies coins from where gold was won to the gold counter.",
        {kRedMove});
    RegisterTemplateType<Red1AbroadPayImg>(
        "Red1AbroadPayImg", "The pictures of the payout services the abroad variant shows.",
        {kPayImg});
    RegisterTemplateType<Red1IconMove>("Red1IconMove", "A strip of payout-service icons.",
                                       {kIconMove});
    // Takes no key table: it works from the object it sits on and the canvas around it, so a
    // template has nothing to set.
    RegisterTemplateType<RedPacketImageAutoSize>(
        "RedPacketImageAutoSize",
        "Makes the image on its object cover its canvas, keeping the picture's proportions.");
    RegisterTemplateType<GoldInfoWindowCtrl>(
        "GoldInfoWindowCtrl", "Controller of the gold window's view.", {ctrl, kGoldInfoCtrl});
    RegisterTemplateType<GoldHelpWindowCtrl>(
        "GoldHelpWindowCtrl", "Controller of the gold help window's view.", {ctrl, kGoldHelpCtrl});
    RegisterTemplateType<ReceiveGoldWindowCtrl>("ReceiveGoldWindowCtrl",
                                                "Controller of the gold reward window's view.",
                                                {ctrl, kReceiveGoldCtrl});
}

// Holds the layer's centre, the shared toast and the cash window; the gold windows and counter are
// registered separately above, and neither function relies on the other having run.
void RegisterRedPacketComponentTypes() {
    using rt::RegisterTemplateType;
    RegisterTemplateType<RedEnvelopeManager>(
        "RedEnvelopeManager",
        "The centre of the cash-reward layer, on the layer's object; its keys are the views.",
        {kRedEnvelope});
    RegisterTemplateType<RedPacketVariant>(
        "RedPacketVariant",
        "A view that differs between the domestic and the abroad variant of the layer.",
        {kVariant});
    RegisterTemplateType<LabelFit>(
        "LabelFit", "Keeps a one-line label within its rect's width by shrinking its font.",
        {kLabelFit});
    // The manager's tips all go through this toast: server answers containing the TIPS marker, the
    // payout form's complaints about a missing name, account or phone, and the reason for a
    // refused withdrawal.
    RegisterTemplateType<TipsManager>("TipsManager",
                                      "The toast of the reward layer and the ad glue.", {kTips});
    // The shared window keys are fetched again because ctrl is local to the gold function. Without
    // them this controller would be registered with its own keys alone, unlike the other window
    // controllers.
    RegisterTemplateType<GetCashWindowCtrl>("GetCashWindowCtrl",
                                            "Controller of the cash window's view.",
                                            {uiframework::WindowControllerKeys(), kGetCashCtrl});
}

}  // namespace vexa
