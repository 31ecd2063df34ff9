#include "desktop/RedPacketWiring.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "desktop/GameHost.h"
#include "net/TipsManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketVariant.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"

namespace brimo {
namespace {

using vexa::RedEnvelopeManager;

/// Stands in for the game's ad listener until the game has one: it tells the log what the
/// layer reports and opens nothing.
class LoggingRedPacketListener : public vexa::RedPacketListener {
  public:
    void onOpen() override { rt::Log::Info("red packet: open tapped"); }
    void onInitSuccess(const vexa::GCLogin& gcLogin) override {
        rt::Log::Info("red packet: logged in as " + std::to_string(gcLogin.id));
    }
    void onRedPacketOpenCount() override { rt::Log::Info("red packet: open count reached"); }
    void onRedPacketCloseCount() override { rt::Log::Info("red packet: close count reached"); }
    void onShowWaitOpen() override { rt::Log::Info("red packet: wait-open panel shown"); }
    void onCloseWaitOpen() override { rt::Log::Info("red packet: wait-open panel closed"); }
};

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
    });
}

std::shared_ptr<vexa::RedPacketListener> MakeRedPacketListener() {
    return std::make_shared<LoggingRedPacketListener>();
}

}  // namespace brimo
