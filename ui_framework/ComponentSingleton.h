#pragma once

#include <string>
#include <string_view>

#include "runtime/core/Ref.h"
#include "runtime/core/Scene.h"
#include "runtime/core/TypeName.h"

namespace vexa::uiframework {

/// The UI framework's component singletons (window manager, resource manager): each lives on
/// a scene object named after its type under the kept root "UIFramework". A T component that
/// wakes up on another scene object than the instance takes that whole object down with it.
///
/// Derive as `class X : public vexa::uiframework::ComponentSingleton<X>`. OnCreate is the base's
/// own and calls Init(); OnDestroy is free for subclasses (the base does nothing there).
template <class T>
class ComponentSingleton : public rt::Component {
  public:
    /// Name of the root every created instance is put under.
    static constexpr std::string_view kRootName = "UIFramework";

    /// Finds or creates the instance; Init() of a created one has run before this returns.
    static T* GetInstance() {
        rt::Scene* scene = rt::Scene::Current();
        if (!scene) return nullptr;
        if (!instance) instance = scene->FindFirst<T>();
        if (!instance) {
            rt::SceneObject* obj = scene->CreateObject(rt::TypeShortName<T>());
            instance = obj->AddComponent<T>();
            rt::SceneObject* root = scene->FindRoot(kRootName);
            if (!root) {
                root = scene->CreateObject(std::string(kRootName));
                scene->KeepAcrossScenes(root);
            }
            obj->SetParent(root);
        }
        return instance.get();
    }

    /// Destroys the instance's scene object (at the end of the frame) and forgets it.
    static void DestroyInstance() {
        if (instance) instance->object().scene().Destroy(&instance->object());
        instance.reset();
    }

    void OnCreate() final {
        if (instance && &instance->object() != &object()) {
            object().scene().Destroy(&object());
            return;
        }
        if (!instance) instance = static_cast<T*>(this);
        object().scene().KeepAcrossScenes(&object());
        Init();
    }

  protected:
    /// Runs on creation of every T component that was not rejected, the instance included.
    virtual void Init() {}

    inline static rt::Ref<T> instance;
};

}  // namespace vexa::uiframework
