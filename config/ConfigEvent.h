#pragma once

#include "ui_framework/FEvent.h"

namespace VexaGames::Config {

/// An event of the configuration loader: the typed event of the UI framework, plus the question
/// the loader asks before raising it.
template <class... Args>
class ConfigEvent : public vexa::uiframework::FEvent<Args...> {
  public:
    /// At least one handler has been added and not removed.
    bool HasHandlers() const { return !this->_delegate->empty(); }
};

}  // namespace VexaGames::Config
