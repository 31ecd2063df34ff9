#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/assets/Assets.h"
#include "runtime/core/Ref.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/core/TypeName.h"
#include "runtime/log/Log.h"

namespace vexa {

/// A game manager that comes from a stored template: the built-in template whose path is T's
/// short name ("LanguageLocalizationManager") is cloned on first use under the kept root
/// "GameManagers". A missing template is logged on every call and the next call tries again.
///
/// Derive as `class X : public vexa::GlobalObject<X>` and register X with
/// rt::ComponentRegistry under the name the template uses.
template <class T>
class GlobalObject : public rt::Component {
  public:
    /// Name of the root every clone is put under.
    static constexpr std::string_view kRootName = "GameManagers";

    /// The instance, cloned on first use; null when the template is missing or has no T.
    static T* GetInstance() {
        if (s_instance) return s_instance.get();
        rt::Scene* scene = rt::Scene::Current();
        if (!scene) return nullptr;
        // A component of the clone that asks for the instance while the clone wakes up gets
        // the T being built rather than a clone of its own.
        if (cloning) return scene->FindFirst<T>(true);
        const std::string& path = rt::TypeShortName<T>();
        std::shared_ptr<const rt::Template> tpl = rt::Assets::LoadTemplate(path);
        // The registry name is normally the short name; a template naming neither is refused
        // before cloning so that none of its other components wakes up for nothing.
        bool carriesT =
            tpl && (tpl->HasComponentType(path) || tpl->HasComponentType(rt::TypeFullName<T>()));
        if (!carriesT) return NotFound(path);
        rt::SceneObject* root = scene->FindRoot(kRootName);
        if (!root) {
            root = scene->CreateObject(std::string(kRootName));
            scene->KeepAcrossScenes(root);
        }
        cloning = true;
        rt::SceneObject* clone = scene->Clone(*tpl, root);
        cloning = false;
        s_instance = clone->GetComponentBelow<T>(true);
        if (!s_instance) {
            // The name is registered for another type.
            scene->Destroy(clone);
            return NotFound(path);
        }
        return s_instance.get();
    }

  protected:
    inline static rt::Ref<T> s_instance;

  private:
    inline static bool cloning = false;

    static T* NotFound(const std::string& path) {
        rt::Log::Error(rt::TypeFullName<T>() + ": stored template \"" + path +
                       "\" of the game manager not found");
        return s_instance.get();
    }
};

}  // namespace vexa
