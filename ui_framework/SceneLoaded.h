#pragma once

#include <functional>

namespace vexa::uiframework {

/// The notice that a scene has finished loading. The runtime has no scene-loading step of
/// its own, so whoever builds a scene (the host, after LoadNewScene and filling the new
/// scene) calls Notify; the window manager listens to give its canvas the new main camera.
class SceneLoaded {
  public:
    using Listener = std::function<void()>;

    /// Returns an id for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    /// Calls every listener in the order added; listeners added or removed meanwhile take
    /// effect from the next notice. Main thread only.
    static void Notify();
};

}  // namespace vexa::uiframework
