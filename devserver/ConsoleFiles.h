#pragma once

#include <string_view>

namespace brimo::devserver::console_files {

/// The console's page, style sheet and script (devserver/console/), compiled in by the build.
extern const std::string_view kHtml;
extern const std::string_view kCss;
extern const std::string_view kJs;

}  // namespace brimo::devserver::console_files
