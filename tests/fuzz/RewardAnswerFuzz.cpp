// The reward server's answers as the game handles them: the input is queued as the answer of
// each kind in turn and the red-packet layer's frame dispatches it to the handler its request
// registers (a tip goes to the toast), which updates balances, panels and windows. Whatever
// the body, the layer handles or refuses it; nothing crashes.
#include <memory>
#include <string>

#include "net/MessageRecords.h"
#include "net/NetworkManager.h"
#include "platform/PlatformComponents.h"
#include "red_packet/BubblePlane.h"
#include "red_packet/GoldListManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketVariant.h"
#include "runtime/app/Engine.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/core/TypeName.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/storage/Prefs.h"
#include "runtime/tween/TweenEngine.h"
#include "tests/fuzz/FuzzSupport.h"
#include "ui_framework/EWindowPriority.h"
#include "ui_framework/UIFrameworkRegistration.h"

namespace {

using namespace vexa;

// One layer for the whole run, started as the game starts it. Its server address leads
// nowhere: only the answers queued here reach it.
struct Layer {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 50.0)};
    RedEnvelopeManager* manager = nullptr;
    RedPacketConfig config;

    Layer() {
        rt::Assets::SetRoot(BRIMO_ASSETS_DIR);
        vexa::uiframework::RegisterUIFrameworkComponents();
        VexaGames::Utils::RegisterPlatformComponents();
        vexa::uiframework::RegisterWindowPriorityLayers();
        RegisterRedPacketComponents();
        RedEnvelopeManager::notificationInit = [](bool) {};
        engine.AddSystem(std::make_unique<rt::HttpSystem>());
        engine.AddSystem(std::make_unique<rt::TweenEngine>());
        auto tpl = rt::Assets::LoadTemplate(RedEnvelopeManager::kTemplatePath);
        if (!tpl) std::abort();
        manager = engine.scene().Clone(*tpl)->GetComponent<RedEnvelopeManager>();
        if (!manager) std::abort();
        config.isOpenRedEnvelope = true;
        config.redPacketServerUrl = {"http://127.0.0.1:0/api"};
        manager->Init(config, nullptr);
        manager->Show();
        engine.RunFrames(3);
        // The handlers the layer's requests register, for every kind of answer.
        rt::Ref<RedEnvelopeManager> self(manager);
        Handle<GCLogin>([self](const GCBase& g) {
            if (self) self->LoginHandle(dynamic_cast<const GCLogin&>(g));
        });
        Handle<GCLookAd>([self](const GCBase& g) {
            if (self) self->ReceiveLookAD(g);
        });
        Handle<GCCash>([self](const GCBase& g) {
            if (self) self->ReceiveGCCash(g);
        });
        Handle<GCCashTrigger>([self](const GCBase& g) {
            if (self) self->ReceiveCashTrigger(g);
        });
        Handle<GCCashRecord>([self](const GCBase& g) {
            if (self) self->ReceiveCashRecord(g);
        });
        Handle<GCGoldList>(
            [](const GCBase& g) { GoldListManager::Instance().ReceiveGoldListMsg(g); });
        Handle<GCBubble>([](const GCBase& g) {
            if (BubblePlane* plane = BubblePlane::Instance()) plane->ReceiveBubbleRed(g);
        });
    }

    template <class T>
    void Handle(CGBase::MessageHandler handler) {
        kinds.push_back(rt::TypeFullName<T>());
        manager->AddMessageEvent(kinds.back(), std::move(handler));
    }

    std::vector<std::string> kinds;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    static Layer* layer = [] {
        rt::Prefs::Instance() = rt::Prefs();
        return new Layer;
    }();
    const std::string_view body = brimo::fuzz::Text(data, size);
    for (const std::string& kind : layer->kinds) {
        if (auto buffer = NetworkManager::messsageBuffer)
            buffer->DecodeMsg(body, kind, body.size(), &buffer->messageQueue);
        layer->engine.RunFrames(2);  // one to dispatch, one for what it started
    }
    layer->engine.RunFrames(10);  // panels and flights move on
    return 0;
}
