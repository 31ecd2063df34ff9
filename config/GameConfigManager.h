#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/BrimoConfig.h"
#include "config/ConfigManager.h"
#include "red_packet/RedPacketListener.h"
#include "ui_framework/SingletonComponent.h"

/// Turns the first configuration in force into a running ad and red-packet layer: it starts
/// the configuration loader once, and when the first configuration (the server copy, or the
/// built-in copy when the download failed) is ready it hands the ad list to the ad manager,
/// starts the red-packet manager with its listener and arranges the one-time rate prompt.
/// Later configurations change nothing of that for the rest of the run.
///
/// The host creates it and fills the wiring fields before the first frame.
class GameConfigManager : public vexa::SingletonComponent<GameConfigManager> {
  public:
    using Loader = VexaGames::Config::ConfigManager<BrimoConfig>;
    using ListenerFactory = std::function<std::shared_ptr<vexa::RedPacketListener>()>;

    /// Settings key: 1 once the rate prompt was shown on this installation.
    static constexpr const char* kShowCommentKey = "isShowComment";

    // Wiring, set by the host before the first frame.
    /// Makes the red-packet layer's listener instead of the game's RedPacketADListener.
    ListenerFactory redPacketListenerFactory;
    /// Address template replacing the build configuration's one for the app's language.
    std::string configUrlOverride;
    /// The loader to start; null for the app's own (tests give one of their own).
    Loader* loader = nullptr;

    void OnConfigLoaded(const BrimoConfig& config);
    /// The server copy arrived; the layers keep what they started with.
    void OnConfigThirdLoad(const BrimoConfig& config);
    /// No configuration could be had; the loader keeps trying.
    void OnConfigLoadedFaild();

    void InitRedEnvelope();
    /// Offers the rate prompt once the configured number of red packets has been opened, once
    /// per installation.
    void CheckShowComment();

    static bool isHaveShowComment();
    static void setIsHaveShowComment(bool shown);

    void OnStart() override;

  private:
    std::shared_ptr<vexa::RedPacketListener> MakeRedPacketListener() const;
    Loader& ConfigLoader() const { return loader ? *loader : Loader::Instance(); }
};
