#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>

#include "runtime/app/Engine.h"
#include "runtime/core/Ref.h"
#include "runtime/core/Scene.h"
#include "runtime/core/TypeName.h"
#include "runtime/log/Log.h"

namespace vexa {

/// A component singleton that is found or created on first access and that refuses to come
/// back once an instance has been destroyed (the app is taken to be quitting), so nothing
/// recreates a manager while the scene is torn down.
///
/// Derive as `class X : public vexa::SingletonComponent<X>`. Instance() also works for any
/// other component type T (`vexa::SingletonComponent<AdManager>::Instance()`); the quitting
/// state is then only entered and left by components derived from this base.
///
/// OnCreate and OnDestroy are the base's own; subclasses use OnCreated and OnDestroyed.
template <class T>
class SingletonComponent : public rt::Component {
  public:
    /// The instance, found or created on first use; null (with a warning) once a T of this
    /// base has been destroyed in the current run and no new one has been created since.
    static T* Instance() {
        static_assert(std::is_base_of_v<rt::Component, T>, "T must be a component");
        if (applicationIsQuitting && quittingRun == RunSerial()) {
            rt::Log::Warning("[Singleton] Instance '" + rt::TypeFullName<T>() +
                             "' already destroyed on application quit. Won't create again - "
                             "returning null.");
            return nullptr;
        }
        std::lock_guard lock(_lock);
        // The scene is searched only while there is no instance, so later accesses (from any
        // thread) touch nothing but the lock and the reference.
        if (!_instance) {
            rt::Scene* scene = rt::Scene::Current();
            if (!scene) return nullptr;
            _instance = scene->FindFirst<T>();
            if (scene->FindAll<T>().size() > 1) {
                rt::Log::Error(
                    "[Singleton] Something went really wrong  - there should never be more than "
                    "1 singleton! Reopening the scene might fix it.");
                return _instance.get();
            }
            if (!_instance) {
                rt::SceneObject* obj = scene->CreateObject("(singleton) " + rt::TypeFullName<T>());
                _instance = obj->AddComponent<T>();
                scene->KeepAcrossScenes(obj);
            }
        }
        return _instance.get();
    }

    void OnCreate() final {
        applicationIsQuitting = false;
        OnCreated();
    }
    void OnDestroy() final {
        quittingRun = RunSerial();
        applicationIsQuitting = true;
        OnDestroyed();
    }

  protected:
    /// Runs at the end of OnCreate.
    virtual void OnCreated() {}
    /// Runs at the end of OnDestroy, after the quitting state was entered.
    virtual void OnDestroyed() {}

    inline static rt::Ref<T> _instance;
    /// Guards lookup and creation; one per closed type. Re-entrant, so a T whose OnCreate reaches
    /// Instance() while it is being created gets itself back instead of a deadlock.
    inline static std::recursive_mutex _lock;
    /// Set when any T of this base is destroyed, cleared when one is created. Read before the
    /// lock is taken, hence atomic.
    inline static std::atomic<bool> applicationIsQuitting{false};
    /// The run in which the quitting state was entered; it holds for that run only, as a
    /// later run (a new engine) starts afresh.
    inline static std::atomic<std::uint64_t> quittingRun{0};

  private:
    static std::uint64_t RunSerial() { return rt::Engine::CurrentSerial(); }
};

}  // namespace vexa
