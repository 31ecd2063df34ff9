#pragma once

namespace rt {

/// Makes the user-interface components available to templates under their type names.
/// Safe to call more than once. Template properties by type (defaults in brackets; colours
/// "#RRGGBB[AA]" or [r, g, b, a]; vectors [x, y]; node references are paths in the clone):
///
/// - "UiRect": anchorBottomLeft, anchorTopRight, pivot [0.5, 0.5], size [100, 100],
///   place [the node's "position"].
/// - "Canvas": placement ("Overlay" | "Camera"), camera (node
///   with a Camera), cameraDistance [100], layer, order [0], ownOrder,
///   snapToPixels, scaleFactor [1].
/// - "CanvasScaler": scaling ("FitScreen" | "Constant"),
///   designSize [1080, 1920], heightWeight [0], scaleFactor [1].
/// - "UiGroup": alpha [1], interactable [true], takesHits [true],
///   ignoreOuterGroups [false].
/// - "Image": color [white], takesHits [true], sprite (Sprite::Load name), mode
///   ("Simple" | "Sliced" | "Filled"), keepAspect, drawCenter [true], fillAxis
///   ("Horizontal" | "Vertical"), fillStart [0], fill [1], nativeSize [false].
/// - "Text": color [#323232], takesHits, text, fontSize [14], fontStyle ("Normal" |
///   "Bold" | "Italic" | "BoldAndItalic"), alignment (Alignment name, "TopLeft"),
///   widthOverflow ("Wrap" | "Overflow"), heightOverflow ("Truncate" | "Overflow"),
///   lineSpacing [1], richText [true].
/// - "Shadow": color [#00000080], offset [1, -1], useGraphicAlpha [true].
/// - "Outline": as Shadow, plus directions (4 | 8) [4].
/// - "Button", and the Selectable part of the next two: interactable [true], tintTarget
///   [the object's graphic], transition ("ColorTint" | "None"), normalColor,
///   highlightedColor, pressedColor, disabledColor, colorMultiplier [1].
/// - "InputField": label, placeholder (nodes), text, maxLength [0 = none],
///   contentType ("Standard" | "IntegerNumber" | "DecimalNumber" | "Alphanumeric" |
///   "Password" | "Pin" | "Phone").
/// - "Slider": fillBar, handle (nodes), direction ("LeftToRight" | "RightToLeft" |
///   "BottomToTop" | "TopToBottom"), minValue [0], maxValue [1], wholeValues, value [0].
/// - "RowLayout": padding [left, right, top, bottom], spacing [0],
///   alignment ["TopLeft"], childControlWidth, childControlHeight,
///   childForceExpandWidth, childForceExpandHeight [all false].
///
/// Every component also takes "enabled" (the template's own key).
void RegisterUIComponents();

}  // namespace rt
