/*
 * Keeps the one installed notification client behind a mutex, so SetClient can swap it while other
 * threads ask for it.
 */
#include "sdk/LocalNotifications.h"

#include <mutex>

namespace sdk {

namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<LocalNotifications> client;
};

Slot& TheSlot() {
    static Slot* const slot = new Slot();  // never destroyed: late callers at exit
    return *slot;
}

}  // namespace

std::shared_ptr<LocalNotifications> LocalNotifications::Client() {
    Slot& slot = TheSlot();
    std::lock_guard lock(slot.mutex);
    // The copy is made before the lock is released and keeps the client alive for the caller.
    return slot.client;
}

void LocalNotifications::SetClient(std::shared_ptr<LocalNotifications> client) {
    Slot& slot = TheSlot();
    std::lock_guard lock(slot.mutex);
    slot.client = std::move(client);
}

}  // namespace sdk
