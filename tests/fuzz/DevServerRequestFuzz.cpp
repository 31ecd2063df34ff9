// Request bodies as the development server reads them: an object with type-checked fields,
// or a refusal (HTTP 400).
#include <nlohmann/json.hpp>

#include "devserver/RequestFields.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using brimo::devserver::RequestFields;
    try {
        const nlohmann::json body = RequestFields::parseObject(brimo::fuzz::Text(data, size));
        RequestFields::checkStrings(body, {"deviceudid", "account", "name", "phone", "uuid"});
        for (const char* key : {"userID", "currentGold", "cashNum", "useCount", "gold"}) {
            (void)RequestFields::optInt(body, key);
            (void)RequestFields::optNumber(body, key);
            (void)RequestFields::optString(body, key);
        }
        (void)RequestFields::requireInt(body, "userID");
    } catch (const brimo::devserver::BadRequest&) {
    }
    return 0;
}
