#include "desktop/RedPacketWiring.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "config/BrimoConfig.h"
#include "desktop/GameHost.h"
#include "net/TipsManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketADListener.h"
#include "red_packet/RedPacketVariant.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Text.h"

namespace brimo {
namespace {

using vexa::RedEnvelopeManager;

/// The uppermost panel of the layer on screen, by the name of its view; "" for none.
std::string TopPanel(const RedEnvelopeManager& manager) {
    std::string top;
    const std::pair<const char*, const rt::Ref<rt::SceneObject>*> panels[] = {
        {"waitOpen", &manager.waitOpen}, {"haveOpen", &manager.haveOpen},
        {"cashTips", &manager.cashTips}, {"fillInfo", &manager.fillInfo},
        {"SubInfo", &manager.SubInfo},   {"cashRecord", &manager.cashRecord}};
    // Later panels of the layout are drawn over earlier ones.
    for (const auto& [name, panel] : panels)
        if (*panel && (*panel)->activeInHierarchy()) top = name;
    return top;
}

}  // namespace

void AddRedPacketLayer(GameHost& host) {
    vexa::RegisterRedPacketComponents();
    RedEnvelopeManager::serverUrlOverride = host.options().serverUrl;
    rt::Scene& scene = host.engine().scene();
    if (auto tpl = rt::Assets::LoadTemplate(RedEnvelopeManager::kTemplatePath))
        scene.Clone(*tpl);
    else
        rt::Log::Error(std::string("no red-packet layer ") + RedEnvelopeManager::kTemplatePath);
    TipsManager::Instance();

    host.AddReportField([](nlohmann::ordered_json& r) {
        const RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
        r["player_id"] = manager ? manager->playerId : 0;
        r["money"] = std::round(RedEnvelopeManager::GetPlayerMoney() * 100.0) / 100.0;
        r["gold"] = RedEnvelopeManager::GetPlayerGold();
        const TipsManager* toast = TipsManager::Instance();
        r["toast"] = toast ? toast->LastTips() : "";
        r["red_panel"] = manager ? TopPanel(*manager) : "";
        r["red_held"] = manager && manager->isHaveRedCash;
        r["red_amount"] = manager && manager->currRedNum ? manager->currRedNum->text() : "";
        r["red_opened"] = RedEnvelopeManager::RedPacketOpenAllCount();
        r["red_record"] = manager && manager->lastCashRecord.has_value();
    });
}

void StartRedPacketLayer(const BrimoConfig& config) {
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    if (!manager) return;
    manager->Init(config.redPacketConfig, std::make_shared<RedPacketADListener>());
    manager->Show();
}

}  // namespace brimo
