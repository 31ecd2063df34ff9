/*
 * Turns reply text into typed records. A caller asks FindKind for the reader of a full type name
 * and calls it with the body; from_json for that kind then fills a new record, returned as its
 * base.
 */
#include "net/Replies.h"

#include <array>
#include <utility>

#include "net/MessageRecords.h"
#include "runtime/core/TypeName.h"

namespace vexa {
namespace {

template <class Kind>
std::unique_ptr<GCBase> Read(std::string_view text) {
    rt::json::Result<rt::json::Json> j = rt::json::ParseText(text);
    if (!j) throw rt::JsonError({}, j.error);
    auto reply = std::make_unique<Kind>();
    from_json(*j, *reply);
    return reply;
}

struct Kind {
    // Refers to the string TypeFullName returns, which must therefore outlive the static table in
    // FindKind.
    const std::string& fullName;
    GCBase::Reader read;
};

template <class T>
Kind KindOf() {
    return {rt::TypeFullName<T>(), &Read<T>};
}

}  // namespace

GCBase::Reader GCBase::FindKind(std::string_view fullName) {
    // Built once, on the first lookup; a reply class left out of this list is answered with null.
    static const std::array kinds = {
        KindOf<GCLogin>(),      KindOf<GCLookAd>(),   KindOf<GCCash>(),   KindOf<GCCashTrigger>(),
        KindOf<GCCashRecord>(), KindOf<GCGoldList>(), KindOf<GCBubble>(), KindOf<GCGoldCash>(),
    };
    for (const Kind& k : kinds)
        if (k.fullName == fullName) return k.read;
    return nullptr;
}

std::vector<int> GCLogin::GoldList() const {
    auto list = rt::json::Parse<std::vector<int>>(goldList);
    if (!list) throw rt::JsonError("goldList", list.error);
    return std::move(*list.value);
}

}  // namespace vexa
