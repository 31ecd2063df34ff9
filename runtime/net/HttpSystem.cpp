#include "runtime/net/HttpSystem.h"

#include "runtime/app/Engine.h"

namespace rt {

Http& Http::Instance() {
    if (Engine* e = Engine::CurrentOnThisThread())
        if (HttpSystem* system = e->http()) return system->client();
    return Shared();
}

bool HttpSystem::lockstep() const {
    switch (delivery_) {
        case Delivery::Lockstep:
            return true;
        case Delivery::Asynchronous:
            return false;
        case Delivery::FollowClock:
            break;
    }
    return engine() && engine()->clock().simulated();
}

void HttpSystem::OnBeginFrame() {
    // Has to precede Poll: exchanges that finish during the wait are then delivered in this same
    // frame.
    if (lockstep()) client_.WaitUntilIdle();
    client_.Poll();
    Http::Shared().Poll();
}

}  // namespace rt
