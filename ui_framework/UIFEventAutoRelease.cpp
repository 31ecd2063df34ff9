#include "ui_framework/UIFEventAutoRelease.h"

#include <utility>

namespace vexa::uiframework {

void UIFEventAutoRelease::AutoRelease(std::shared_ptr<IRelease> token) {
    releaseIDList.push_back(std::move(token));
}

void UIFEventAutoRelease::RemoveAllListener() {
    // A Release may hand this component a new token; it waits for the next call.
    const auto tokens = releaseIDList;
    for (const auto& token : tokens)
        if (token) token->Release();
}

void UIFEventAutoRelease::OnDestroy() {
    RemoveAllListener();
    OnDestroyed();
}

}  // namespace vexa::uiframework
