#pragma once

#include <string>
#include <vector>

#include "red_packet/RedPacketConfig.h"
#include "runtime/core/Component.h"

/// Debug keys for the reward layer, in builds configured with BRIMO_WITH_EXAMPLE: before its
/// first frame it shows the red-packet layer; S starts the layer on a debug configuration, C
/// checks for a red packet, O opens one and G checks gold at the origin.
///
/// The reward servers the debug configuration names are settings: two lists (JSON arrays of
/// base URLs), the reward server's and a local development server's, and a switch between them.
class example : public rt::Component {
  public:
    static constexpr const char* kServerUrlsKey = "exampleServerUrls";
    static constexpr const char* kLocalServerUrlsKey = "exampleLocalServerUrls";
    /// 1 (the default): the local list; 0: the reward server's.
    static constexpr const char* kUseLocalServerKey = "exampleUseLocalServer";
    static constexpr const char* kDefaultLocalServerUrls = R"(["http://127.0.0.1:8730/api/"])";

    /// The chosen list of the settings; malformed text counts as an empty list.
    static std::vector<std::string> ServerUrls();
    /// Debug on, red packets open and forced open, abroad, the get-effect shown, every packet
    /// interval 1 s, and ServerUrls() as the servers (the current configuration's when empty).
    static vexa::RedPacketConfig DebugConfig();

    void OnStart() override;
    void OnFrame() override;
};
