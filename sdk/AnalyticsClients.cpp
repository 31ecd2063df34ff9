// The installed vendor clients. The host sets them once at start, on the main thread, and
// tests put fakes in the same way.
#include <memory>
#include <mutex>

#include "sdk/AdjustSdk.h"
#include "sdk/AppsFlyer.h"
#include "sdk/RangersAppLog.h"
#include "sdk/ReyunTracking.h"
#include "sdk/TalkingData.h"

namespace sdk {

namespace {

// Holds one vendor's client. The mutex guards the pointer only, not calls made on the client
// itself.
template <class T>
struct Slot {
    std::mutex mutex;
    std::shared_ptr<T> client;

    // Returns a copy of the shared pointer, so a caller's client stays alive even if Set replaces
    // it meanwhile.
    std::shared_ptr<T> Get() {
        std::lock_guard lock(mutex);
        return client;
    }
    void Set(std::shared_ptr<T> c) {
        std::lock_guard lock(mutex);
        client = std::move(c);
    }
};

// One slot exists per client type, built on first use; C++ makes that first call thread-safe, and
// no start-up order between source files matters.
template <class T>
Slot<T>& SlotOf() {
    static Slot<T>* const slot = new Slot<T>();  // never destroyed: late callers at exit
    return *slot;
}

}  // namespace

// Each Client and SetClient pair from here on reaches its own slot through the type argument, so
// installing one vendor leaves the others unchanged.
std::shared_ptr<TalkingData> TalkingData::Client() {
    return SlotOf<TalkingData>().Get();
}
void TalkingData::SetClient(std::shared_ptr<TalkingData> c) {
    SlotOf<TalkingData>().Set(std::move(c));
}

std::shared_ptr<AppsFlyer> AppsFlyer::Client() {
    return SlotOf<AppsFlyer>().Get();
}
void AppsFlyer::SetClient(std::shared_ptr<AppsFlyer> c) {
    SlotOf<AppsFlyer>().Set(std::move(c));
}

std::shared_ptr<RangersAppLog> RangersAppLog::Client() {
    return SlotOf<RangersAppLog>().Get();
}
void RangersAppLog::SetClient(std::shared_ptr<RangersAppLog> c) {
    SlotOf<RangersAppLog>().Set(std::move(c));
}

std::shared_ptr<ReyunTracking> ReyunTracking::Client() {
    return SlotOf<ReyunTracking>().Get();
}
void ReyunTracking::SetClient(std::shared_ptr<ReyunTracking> c) {
    SlotOf<ReyunTracking>().Set(std::move(c));
}

std::shared_ptr<AdjustSdk> AdjustSdk::Client() {
    return SlotOf<AdjustSdk>().Get();
}
void AdjustSdk::SetClient(std::shared_ptr<AdjustSdk> c) {
    SlotOf<AdjustSdk>().Set(std::move(c));
}

}  // namespace sdk
