#include "net/CGBase.h"

#include <charconv>
#include <utility>

#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace vexa {

CGBase::CGBase(std::string path, const std::string& fullName)
    : path(std::move(path)), fullName_(&fullName) {}

std::int64_t CGBase::UserId() {
    const std::string text = rt::Prefs::Instance().GetString(PLAYERID_KEY, "0");
    std::int64_t id = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, id);
    if (ec != std::errc() || ptr != end) {
        rt::Log::Warning("stored PlayerId \"" + text + "\" is no player id; 0 is sent");
        return 0;
    }
    return id;
}

void CGBase::SetUserId(std::int64_t value) {
    rt::Prefs::Instance().SetString(PLAYERID_KEY, std::to_string(value));
}

std::string CGBase::GetReceiveType() const {
    std::string name = FullName();
    for (std::size_t at = name.find("CG"); at != std::string::npos; at = name.find("CG", at + 2)) {
        name[at] = 'G';
        name[at + 1] = 'C';
    }
    return name;
}

}  // namespace vexa
