#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/Random.h"

namespace VexaGames::Config {

/// The remote document: the alternative configurations (user groups) and the switches of the
/// optional config-loader hook. `T` is a configuration record with getUserLabel() and
/// getLabelRatio() (an IGameConfig).
template <class T>
struct GameConfigGroup {
    /// The user groups in document order.
    std::vector<T> configs;
    /// Hand the document to the config-loader hook, if one was given.
    bool enableConfigLoader = false;
    /// Seconds handed to the config-loader hook as its time limit.
    float configLoaderTimeout = 3;

    /// The configuration labelled exactly `label`; otherwise one drawn by the labels' ratios
    /// (percentages, in document order); otherwise the first. Null only when `configs` is
    /// empty. The random draw happens only when no label matches, and from a generator other
    /// than the game's: a device with a stored label must play the same game as a new one.
    const T* GetConfigByLabel(const std::string& label) const {
        if (configs.empty()) return nullptr;
        for (const T& c : configs)
            if (c.getUserLabel() == label) return &c;
        const int r = rt::IndependentRandom::Range(0, 100);
        std::int64_t sum = 0;  // remote ratios may add up past an int
        for (const T& c : configs) {
            sum += c.getLabelRatio();
            if (r < sum) return &c;
        }
        return &configs.front();
    }
};

}  // namespace VexaGames::Config
