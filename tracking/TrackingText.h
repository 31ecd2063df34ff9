#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace VexaGames::Tracking::detail {

/// A JSON value in the text form trackers pass on: strings without quotes, null as no value.
inline std::optional<std::string> TextForm(const nlohmann::ordered_json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

/// The message of a caught failure.
inline std::string What(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace VexaGames::Tracking::detail
