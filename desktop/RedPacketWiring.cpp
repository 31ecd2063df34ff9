/*
 * Adds the red-packet layer to the running game: it registers the components, clones three
 * templates into the scene, routes local notifications and contributes fields to the run's report.
 * The steps in AddRedPacketLayer are ordered, with component types and the server address set
 * before any template is cloned. The report callback runs later and reads the layer's state at
 * that moment, so it allows for a manager that is not there.
 */
#include "desktop/RedPacketWiring.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "desktop/DesktopNotifications.h"
#include "desktop/GameHost.h"
#include "net/TipsManager.h"
#include "red_packet/BubblePlane.h"
#include "red_packet/GoldPlane.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketVariant.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Text.h"
#include "sdk/LocalNotifications.h"

namespace brimo {
namespace {

using vexa::RedEnvelopeManager;

/// The uppermost panel of the layer on screen, by the name of its view; "" for none.
std::string TopPanel(const RedEnvelopeManager& manager) {
    // Each active panel overwrites the name before it, so the table must follow the layout's
    // drawing order. With waitOpen and cashTips both active the result is "cashTips".
    std::string top;
    const std::pair<const char*, const rt::Ref<rt::SceneObject>*> panels[] = {
        {"waitOpen", &manager.waitOpen}, {"haveOpen", &manager.haveOpen},
        {"cashTips", &manager.cashTips}, {"fillInfo", &manager.fillInfo},
        {"SubInfo", &manager.SubInfo},   {"cashRecord", &manager.cashRecord}};
    // Later panels of the layout are drawn over earlier ones.
    for (const auto& [name, panel] : panels)
        if (*panel && (*panel)->activeInTree()) top = name;
    return top;
}

/// Hands the run's notifications to the desktop, and waits for what is on its way at the end
/// of the run.
class HostNotificationSystem : public NotificationSystem {
  public:
    using NotificationSystem::NotificationSystem;
    ~HostNotificationSystem() override {
        // Flushing comes first, while this object is still the registered client. The client is
        // then cleared only if it is still this one, so a client installed since then stays in
        // place.
        notifications()->Flush();
        if (sdk::LocalNotifications::Client() == notifications())
            sdk::LocalNotifications::SetClient(nullptr);
    }
};

void InstallNotifications(GameHost& host) {
    DesktopNotifications::Settings settings;
    const std::string& asked = host.options().notifications;
    // Without the option the choice follows the run: desktop service in a window, journal when
    // headless. An explicit word wins either way, so "journal" in a window writes to the journal.
    const bool desktop = asked.empty() ? !host.headless() : asked == "desktop";
    settings.output = desktop ? DesktopNotifications::Output::DesktopService
                              : DesktopNotifications::Output::Journal;
    settings.journal = host.dataDir() / "notifications.jsonl";
    // Shared between the notification client slot and the system below, so both refer to the same
    // object; the engine takes ownership of the system.
    auto notifications = std::make_shared<DesktopNotifications>(std::move(settings));
    sdk::LocalNotifications::SetClient(notifications);
    host.engine().AddSystem(std::make_unique<HostNotificationSystem>(notifications));
}

}  // namespace

void AddRedPacketLayer(GameHost& host) {
    vexa::RegisterRedPacketComponents();
    // Set before the templates are cloned, so the manager finds the address in place from its
    // first moment.
    RedEnvelopeManager::serverUrlOverride = host.options().serverUrl;
    rt::Scene& scene = host.engine().scene();
    for (const char* path : {RedEnvelopeManager::kTemplatePath, vexa::GoldPlane::kTemplatePath,
                             vexa::BubblePlane::kTemplatePath}) {
        // A missing part is logged and the loop goes on, so the other parts still appear.
        if (auto tpl = rt::Assets::LoadTemplate(path))
            scene.Clone(*tpl);
        else
            rt::Log::Error(std::string("no red-packet layer part ") + path);
    }
    TipsManager::Instance();
    InstallNotifications(host);

    host.AddReportField([](nlohmann::ordered_json& r) {
        // Looked up on each report instead of captured, so no pointer to the manager outlives it.
        // Without one, the fields that depend on it fall back to 0, false or an empty text.
        const RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
        r["player_id"] = manager ? manager->playerId : 0;
        // The balance is kept in whole cents and reported in units: 1234 cents become 12.34. It
        // comes from a static call, so it needs no check of manager.
        r["money"] = static_cast<double>(RedEnvelopeManager::GetPlayerCents()) / 100.0;
        r["gold"] = RedEnvelopeManager::GetPlayerGold();
        const TipsManager* toast = TipsManager::Instance();
        r["toast"] = toast ? toast->LastTips() : "";
        r["red_panel"] = manager ? TopPanel(*manager) : "";
        r["red_held"] = manager && manager->isHaveRedCash;
        r["red_amount"] = manager && manager->currRedNum ? manager->currRedNum->text() : "";
        r["red_opened"] = RedEnvelopeManager::RedPacketOpenAllCount();
        // Reports only whether there is a last cash record, not what it contains.
        r["red_record"] = manager && manager->lastCashRecord.has_value();
        r["bubbles_paid"] = vexa::BubblePlane::BubblesPaid();
    });
}

}  // namespace brimo
