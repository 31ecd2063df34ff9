#pragma once

#include <string>

#include "runtime/core/Ref.h"
#include "runtime/core/Scene.h"
#include "runtime/core/TypeName.h"
#include "runtime/log/Log.h"

namespace VexaGames::Singleton {

/// A persistent component singleton: found or created on first use, kept across scene
/// changes, and the first T component to wake up wins; later ones remove themselves (their
/// scene objects stay). After the instance is destroyed the next access creates a new one.
///
/// Derive as `class X : public VexaGames::Singleton::SingletonComponent<X>`. OnCreate is the
/// base's own; put set-up in OnCreateValidly, which runs only for the adopted instance.
template <class T>
class SingletonComponent : public rt::Component {
  public:
    /// Same as CreateInstance().
    static T* Instance() { return CreateInstance(); }

    /// Finds or creates the instance; null (logged) when it cannot be created.
    static T* CreateInstance() {
        rt::Scene* scene = rt::Scene::Current();
        if (!instance && scene) instance = scene->FindFirst<T>();
        if (!instance) {
            const std::string& name = rt::TypeShortName<T>();
            if (scene) {
                rt::Log::Info("Create singleton object: " + name);
                rt::SceneObject* obj = scene->CreateObject(name);
                scene->KeepAcrossScenes(obj);
                // OnCreate adopts it through CheckInstance and runs OnCreateValidly right here.
                instance = obj->AddComponent<T>();
            }
            if (!instance) {
                rt::Log::Warning("Can't find singleton object: " + name);
                rt::Log::Error("Can't create singleton object: " + name);
                return nullptr;
            }
        }
        return instance.get();
    }

    /// True while an instance is set and alive.
    static bool IsInstantiated() { return instance != nullptr; }

    /// Adopts this component as the instance when there is none; true when this component is
    /// the instance. Any other T component is destroyed (the component only).
    bool CheckInstance() {
        if (!instance) {
            instance = Self();
            KeepAcrossScenes();
            return true;
        }
        if (instance.get() == Self()) return true;
        object().scene().Destroy(this);
        return false;
    }

    /// Marks this component's scene object as kept across scene changes.
    void KeepAcrossScenes() { object().scene().KeepAcrossScenes(&object()); }

    void OnCreate() final {
        if (CheckInstance()) OnCreateValidly();
    }

  protected:
    /// Runs once, on creation of the component that became the instance.
    virtual void OnCreateValidly() {}

    inline static rt::Ref<T> instance;

  private:
    T* Self() { return static_cast<T*>(this); }
};

}  // namespace VexaGames::Singleton
