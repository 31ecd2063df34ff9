/*
 * Turns an ad id into a new adapter through one process-wide table of class names and maker
 * functions. Create builds the name, looks it up and runs the maker; Register and Unregister edit
 * the same table, so a change affects later Create calls but not adapters already handed out.
 */
#include "ads/AdAdapterRegistry.h"

#include <map>

#include "ads/DebugAdAdapter.h"
#include "ads/MaxAdAdapter.h"
#include "ads/QueueAdAdapter.h"
#include "ads/VexaAdAdapter.h"
#include "platform/GameUtils.h"

namespace VexaGames::ad {

namespace {

std::map<std::string, AdAdapterRegistry::Maker>& Makers() {
    // Built on first use, so an early Register finds the built-in entries present, and never
    // deleted, so code running at exit can still use it.
    static auto* makers = new std::map<std::string, AdAdapterRegistry::Maker>{
        {"DebugAdAdapter", [] { return std::make_shared<DebugAdAdapter>(); }},
        {"QueueAdAdapter", [] { return std::make_shared<QueueAdAdapter>(); }},
        {"MaxAdAdapter", [] { return std::make_shared<MaxAdAdapter>(); }},
        {"VexaAdAdapter", [] { return std::make_shared<VexaAdAdapter>(); }},
    };
    return *makers;
}

}  // namespace

std::string AdAdapterRegistry::ClassNameFor(const std::string& adID) {
    return Utils::GameUtils::Capitialize(adID) + "AdAdapter";
}

void AdAdapterRegistry::Register(const std::string& className, Maker maker) {
    // An empty maker is ignored, so Create can call whatever it finds.
    if (maker) Makers()[className] = std::move(maker);
}

void AdAdapterRegistry::Unregister(const std::string& className) {
    Makers().erase(className);
}

std::shared_ptr<IAdAdapter> AdAdapterRegistry::Create(const std::string& adID) {
    auto it = Makers().find(ClassNameFor(adID));
    return it == Makers().end() ? nullptr : it->second();
}

}  // namespace VexaGames::ad
