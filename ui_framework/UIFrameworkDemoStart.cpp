/*
 * Opens the example window on start; the prefix goes in first because opening looks the view up
 * under the prefixes known then.
 */
#include "ui_framework/UIFrameworkDemoStart.h"

#include "ui_framework/ExampleWindow.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/ResourcesMgr.h"
#include "ui_framework/UIConst.h"

namespace vexa::uiframework {

void UIFrameworkDemoStart::OnStart() {
    ResourcesMgr::GetInstance()->SetLoadExtraPath(UIConst::UIPath);
    GameUIManager::GetInstance()->OpenUI<ExampleWindow>();
}

}  // namespace vexa::uiframework
