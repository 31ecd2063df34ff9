#pragma once

namespace rt {

/// Makes the user-interface components available to templates under their type names.
/// Safe to call more than once. Template properties by type (defaults in brackets; colours
/// "#RRGGBB[AA]" or [r, g, b, a]; vectors [x, y]; node references are paths in the clone):
///
/// - "UiRect": anchorMin, anchorMax, pivot [0.5, 0.5], sizeDelta [100, 100],
///   anchoredPosition [the node's "position"].
/// - "Canvas": renderMode ("ScreenSpaceOverlay" | "ScreenSpaceCamera"), worldCamera (node
///   with a Camera), planeDistance [100], sortingLayerName, sortingOrder [0], overrideSorting,
///   pixelPerfect, scaleFactor [1].
/// - "CanvasScaler": uiScaleMode ("ScaleWithScreenSize" | "ConstantPixelSize"),
///   referenceResolution [1080, 1920], matchWidthOrHeight [0], scaleFactor [1].
/// - "CanvasGroup": alpha [1], interactable [true], blocksRaycasts [true],
///   ignoreParentGroups [false].
/// - "Image": color [white], raycastTarget [true], sprite (Sprite::Load name), imageType
///   ("Simple" | "Sliced" | "Filled"), preserveAspect, fillCenter [true], fillMethod
///   ("Horizontal" | "Vertical"), fillOrigin [0], fillAmount [1], nativeSize [false].
/// - "Text": color [#323232], raycastTarget, text, fontSize [14], fontStyle ("Normal" |
///   "Bold" | "Italic" | "BoldAndItalic"), alignment (TextAnchor name, "UpperLeft"),
///   horizontalOverflow ("Wrap" | "Overflow"), verticalOverflow ("Truncate" | "Overflow"),
///   lineSpacing [1], richText [true].
/// - "Shadow": effectColor [#00000080], effectDistance [1, -1], useGraphicAlpha [true].
/// - "Outline": as Shadow, plus directions (4 | 8) [4].
/// - "Button", and the Selectable part of the next two: interactable [true], targetGraphic
///   [the object's graphic], transition ("ColorTint" | "None"), normalColor,
///   highlightedColor, pressedColor, disabledColor, colorMultiplier [1].
/// - "InputField": textComponent, placeholder (nodes), text, characterLimit [0 = none],
///   contentType ("Standard" | "IntegerNumber" | "DecimalNumber" | "Alphanumeric" |
///   "Password" | "Pin" | "Phone").
/// - "Slider": fillRect, handleRect (nodes), direction ("LeftToRight" | "RightToLeft" |
///   "BottomToTop" | "TopToBottom"), minValue [0], maxValue [1], wholeNumbers, value [0].
/// - "HorizontalLayoutGroup": padding [left, right, top, bottom], spacing [0],
///   childAlignment ["UpperLeft"], childControlWidth, childControlHeight,
///   childForceExpandWidth, childForceExpandHeight [all false].
///
/// Every component also takes "enabled" (the template's own key).
void RegisterUIComponents();

}  // namespace rt
