#include "runtime/ui/UIRegistration.h"

#include "runtime/core/Template.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/MeshEffect.h"
#include "runtime/ui/RowLayout.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiGroup.h"
#include "runtime/ui/UiRect.h"

namespace rt {

void RegisterUIComponents() {
    ComponentRegistry::Register<UiRect>("UiRect");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<UiGroup>("UiGroup");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Shadow>("Shadow");
    ComponentRegistry::Register<Outline>("Outline");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<InputField>("InputField");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<RowLayout>("RowLayout");
}

}  // namespace rt
