// The reward server's reply records: every kind reads any body, or refuses it with an error.
#include <string>

#include "net/MessageRecords.h"
#include "runtime/core/TypeName.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Looks the reader up by T's full type name and calls it on the text. Only JsonError counts as a
// refusal; any other exception escapes and stops the fuzzer.
template <class T>
void Read(std::string_view text) {
    try {
        auto reply = vexa::GCBase::FindKind(rt::TypeFullName<T>())(text);
        // GoldList() is called inside the try as well, so a JsonError it raises is also accepted
        // as a refusal.
        if (auto* login = dynamic_cast<vexa::GCLogin*>(reply.get())) (void)login->GoldList();
    } catch (const rt::JsonError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    const std::string_view text = brimo::fuzz::Text(data, size);
    Read<vexa::GCLogin>(text);
    Read<vexa::GCLookAd>(text);
    Read<vexa::GCCash>(text);
    Read<vexa::GCCashTrigger>(text);
    Read<vexa::GCCashRecord>(text);
    Read<vexa::GCGoldList>(text);
    Read<vexa::GCBubble>(text);
    Read<vexa::GCGoldCash>(text);
    return 0;
}
