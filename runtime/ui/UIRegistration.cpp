/*
 * Describes the user-interface components to the template system. Constant tables give each key's
 * name, accepted form, default and meaning, and RegisterUIComponents hands them over with a type
 * name and a one-line description. Components with keys in common share a table, so one edit there
 * reaches all of them. The defaults are written as text, apart from the values the component
 * classes start with, so the two have to be changed together.
 */
#include "runtime/ui/UIRegistration.h"

#include "runtime/core/TemplateFormat.h"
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

namespace {

// Kept in one place because both text and row layouts take an alignment, and their tables must
// offer the same nine names.
constexpr std::string_view kAlignment =
    "\"TopLeft\" | \"Top\" | \"TopRight\" | \"Left\" | \"Center\" | \"Right\" | "
    "\"BottomLeft\" | \"Bottom\" | \"BottomRight\"";

// Anchors and size combine per axis. In a parent 400 wide, anchors at 0 and 1 with a width of -20
// give a rect 380 wide; with both anchors at 0.5, a width of 100 is simply 100.
constexpr TemplateKey kUiRect[] = {
    {"anchorBottomLeft", key::Vec2, "[0.5, 0.5]",
     "Bottom-left corner of the anchors, as a fraction of the parent rect."},
    {"anchorTopRight", key::Vec2, "[0.5, 0.5]",
     "Top-right corner of the anchors, as a fraction of the parent rect."},
    {"pivot", key::Vec2, "[0.5, 0.5]",
     "The point of the rect, as a fraction of it, that `place` puts and that scaling and "
     "rotation turn about."},
    {"size", key::Vec2, "[100, 100]",
     "Added to the anchors' span: the rect's whole size when both anchors are one point."},
    {"place", key::Vec2, "the node's position",
     "Where the pivot sits relative to the point between the anchors that the pivot selects."},
};

// Several keys count only in certain setups: the camera and its distance under "Camera" placement,
// the scale factor without a canvas scaler, and a nested canvas's own layer and order once
// `ownOrder` is true.
constexpr TemplateKey kCanvas[] = {
    {"placement", "\"Overlay\" | \"Camera\"", "\"Overlay\"",
     "How a root canvas is placed: over the screen in pixels, or in front of a camera filling "
     "its view (its controls then have world positions)."},
    {"camera", key::Node, "the main camera",
     "The object whose Camera a camera-placed canvas stands in front of."},
    {"cameraDistance", key::Number, "100",
     "How far in front of its camera a camera-placed canvas stands."},
    {"layer", key::Text, "\"Default\"",
     "The draw layer (by name; an unknown name adds a layer after the others)."},
    {"order", key::Integer, "0", "Draw order within the layer; higher draws later, on top."},
    {"ownOrder", key::Bool, "false",
     "A nested canvas draws in a slot of its own by its own layer and order, instead of inline "
     "with its parent."},
    {"snapToPixels", key::Bool, "false",
     "Turned meshes land on whole pixels too (unturned ones always do)."},
    {"scaleFactor", key::Number, "1",
     "Screen pixels per canvas unit when the canvas has no canvas scaler."},
};

// Blending in log space multiplies powers of the ratios instead of averaging them. A 2160 by 1920
// screen against the default design size has ratios 2 and 1; a weight of 0.5 gives the square root
// of 2, about 1.41, not 1.5.
constexpr TemplateKey kCanvasScaler[] = {
    {"scaling", "\"FitScreen\" | \"Constant\"", "\"FitScreen\"",
     "FitScreen scales the canvas from the screen's size against the design size; Constant "
     "keeps `scaleFactor`."},
    {"designSize", key::Vec2, "[1080, 1920]", "The screen size the interface was laid out for."},
    {"heightWeight", "number, 0 to 1", "0",
     "How FitScreen blends the width ratio (0) and the height ratio (1), in log space."},
    {"scaleFactor", key::Number, "1", "The factor in Constant scaling."},
};

// These defaults are neutral: UiGroup::Inherited multiplies alphas and ands the flags, so a group
// with no keys set changes nothing below it.
constexpr TemplateKey kUiGroup[] = {
    {"alpha", "number, 0 to 1", "1", "Multiplies the opacity of every graphic below."},
    {"interactable", key::Bool, "true", "False disables every control below."},
    {"takesHits", key::Bool, "true", "False lets the pointer through everything below."},
    {"ignoreOuterGroups", key::Bool, "false", "The groups above this one stop applying below it."},
};

// Shared by images and texts. The white default holds for images; texts state their darker one in
// kText.
constexpr TemplateKey kGraphic[] = {
    {"color", key::Colour, "\"#FFFFFFFF\"", "Colour and opacity."},
    {"takesHits", key::Bool, "true", "Whether the pointer's hit test can stop at it."},
};

// Apart from the sprite and the native size, the keys after `mode` each serve one mode:
// `keepAspect` Simple, `drawCenter` Sliced, and the fill keys Filled. For example, a horizontal
// fill of 0.25 with `fillStart` 1 shows the right-hand quarter.
constexpr TemplateKey kImage[] = {
    {"sprite", key::Sprite, "", "The picture; a plain colour fills the rect without one."},
    {"mode", "\"Simple\" | \"Sliced\" | \"Filled\"", "\"Simple\"",
     "Stretched over the rect; in nine slices by the sprite's borders; or filled up to `fill`."},
    {"keepAspect", key::Bool, "false", "Simple images keep the sprite's proportions."},
    {"drawCenter", key::Bool, "true", "Sliced images draw their middle slice."},
    {"fillAxis", "\"Horizontal\" | \"Vertical\"", "\"Horizontal\"",
     "The axis a filled image fills along."},
    {"fillStart", "0 or 1", "0", "Where filling starts: 0 left or bottom, 1 right or top."},
    {"fill", "number, 0 to 1", "1", "How much of a filled image shows."},
    {"nativeSize", key::Bool, "false", "Sizes the rect to the sprite when the object is created."},
};

// The defaults repeat the member initialisers in Text.h, the colour set by Text's constructor (50
// is hexadecimal 32) and the fallbacks in Text::Deserialize. Nothing ties these together, so a new
// default has to be entered in each place.
constexpr TemplateKey kText[] = {
    {"color", key::Colour, "\"#323232FF\"", "Colour and opacity of the text."},
    {"text", key::Text, "\"\"",
     "What it shows; with `richText`, `<b>`, `<i>`, `<size=N>` and `<color=#RRGGBB[AA]>` tags "
     "apply."},
    {"fontSize", key::Integer, "14", "Font size in canvas units."},
    {"fontStyle", "\"Normal\" | \"Bold\" | \"Italic\" | \"BoldAndItalic\"", "\"Normal\"",
     "The face."},
    {"alignment", kAlignment, "\"TopLeft\"", "Where the lines sit in the rect."},
    {"widthOverflow", "\"Wrap\" | \"Overflow\"", "\"Wrap\"",
     "A line wider than the rect wraps, or runs past its edge."},
    {"heightOverflow", "\"Truncate\" | \"Overflow\"", "\"Truncate\"",
     "Lines below the rect are dropped (the first always shows), or shown."},
    {"lineSpacing", key::Number, "1", "Line height as a multiple of the font's."},
    {"richText", key::Bool, "true", "Whether tags in the text are read as markup."},
};

// With y pointing up, the default offset moves a copy one unit right and one down. The default
// colour is black at 128/255, about half opacity.
constexpr TemplateKey kShadow[] = {
    {"color", key::Colour, "\"#00000080\"", "Colour of the copies."},
    {"offset", key::Vec2, "[1, -1]", "How far the copies are moved, canvas units."},
    {"useGraphicAlpha", key::Bool, "true",
     "The copies' opacity follows each vertex's, so fades carry over."},
};

// Holds just the key an outline adds; colour, offset and alpha handling come from kShadow,
// registered beside it.
constexpr TemplateKey kOutline[] = {
    {"directions", "4 or 8", "4", "Copies in the 4 diagonal directions, or in 8 (and the axes)."},
};

// Common to buttons, input fields and sliders. The default pressed and disabled tints have the
// same hue, C8 or about 0.78 per channel, and differ only in opacity: full against about one half.
constexpr TemplateKey kSelectable[] = {
    {"interactable", key::Bool, "true", "False: the control reacts to nothing and shows disabled."},
    {"tintTarget", key::Node, "the graphic on the same object",
     "The graphic the state tint colours."},
    {"transition", "\"ColorTint\" | \"None\"", "\"ColorTint\"", "Whether states tint the target."},
    {"normalColor", key::Colour, "\"#FFFFFFFF\"", "Tint at rest."},
    {"highlightedColor", key::Colour, "\"#F5F5F5FF\"", "Tint while the pointer is over it."},
    {"pressedColor", key::Colour, "\"#C8C8C8FF\"", "Tint while pressed."},
    {"disabledColor", key::Colour, "\"#C8C8C880\"", "Tint while not interactable."},
    {"colorMultiplier", key::Number, "1", "Multiplies the state tint."},
};

// The length limit counts code points, not bytes: a common Chinese character takes three bytes in
// UTF-8 but uses up one of `maxLength`.
constexpr TemplateKey kInputField[] = {
    {"label", key::Node, "", "The Text that shows the value."},
    {"placeholder", key::Node, "", "The graphic shown while the value is empty."},
    {"text", key::Text, "\"\"", "The value it starts with."},
    {"maxLength", key::Integer, "0", "Most characters (code points) it takes; 0 for no limit."},
    {"contentType",
     "\"Standard\" | \"IntegerNumber\" | \"DecimalNumber\" | \"Alphanumeric\" | "
     "\"Password\" | \"Pin\" | \"Phone\"",
     "\"Standard\"", "Which characters typing may add."},
};

// The value's place is its fraction of the range. From 0 to 10, a value of 4 sits 0.4 of the way
// along, which is 0.4 from the left for "LeftToRight" and 0.6 for "RightToLeft". A starting value
// of 15 would be kept at 10.
constexpr TemplateKey kSlider[] = {
    {"fillBar", key::Node, "", "The rect whose anchors span from the start to the value."},
    {"handle", key::Node, "", "The rect whose anchors sit at the value."},
    {"direction", "\"LeftToRight\" | \"RightToLeft\" | \"BottomToTop\" | \"TopToBottom\"",
     "\"LeftToRight\"", "Which way the value grows."},
    {"minValue", key::Number, "0", "The value at the start."},
    {"maxValue", key::Number, "1", "The value at the end."},
    {"wholeValues", key::Bool, "false", "Values are rounded to whole numbers."},
    {"value", key::Number, "0", "The value it starts with, kept between the two ends."},
};

// Padding is given as left, right, top, bottom. In a rect 200 wide, [10, 20, 0, 0] leaves 170;
// three children with a spacing of 5 have two gaps, so 160 is left for the children themselves.
// Forced height applies to controlled children, so it goes together with `childControlHeight`.
constexpr TemplateKey kRowLayout[] = {
    {"padding", "[left, right, top, bottom]", "[0, 0, 0, 0]", "Space kept free inside the edges."},
    {"spacing", key::Number, "0", "Space between neighbouring children."},
    {"alignment", kAlignment, "\"TopLeft\"",
     "Where the row sits in the rect, and each child across it."},
    {"childControlWidth", key::Bool, "false", "Children get their preferred width."},
    {"childControlHeight", key::Bool, "false", "Children get their preferred height."},
    {"childForceExpandWidth", key::Bool, "false", "Spare width is shared out among the children."},
    {"childForceExpandHeight", key::Bool, "false",
     "Controlled children are as tall as the padded rect."},
};

}  // namespace

// The table is private to this source file, so effects defined elsewhere reach it through here. It
// has static storage and lasts as long as the program.
TemplateKeys ShadowKeys() {
    return kShadow;
}

// The quoted type name is the one templates use, so renaming a class need not touch it, while
// changing the string breaks templates that name it.
void RegisterUIComponents() {
    RegisterTemplateType<UiRect>(
        "UiRect", "The rectangle of a user-interface object, placed in its parent's by anchors.",
        {kUiRect});
    RegisterTemplateType<Canvas>(
        "Canvas",
        "The root of a user-interface tree (or a canvas nested in one): sized to the screen, "
        "drawn after the world by layer and order, its graphics in tree order.",
        {kCanvas});
    RegisterTemplateType<CanvasScaler>(
        "CanvasScaler", "Sets the scale factor of the canvas on its object from the screen size.",
        {kCanvasScaler});
    RegisterTemplateType<UiGroup>("UiGroup", "Fades and gates a whole sub-tree of the interface.",
                                  {kUiGroup});
    RegisterTemplateType<Image>("Image", "A sprite, or a plain colour, drawn in the object's rect.",
                                {kGraphic, kImage});
    // The colour key stands in both tables, the general one first and then the text's own with its
    // dark default.
    RegisterTemplateType<Text>("Text", "A label in the interface's font, Chinese and Latin alike.",
                               {kGraphic, kText});
    RegisterTemplateType<Shadow>(
        "Shadow", "A drop shadow: one moved copy of the graphic's mesh under it.", {kShadow});
    // Takes the shadow's table as well as its own, so a key added to kShadow is offered for
    // outlines too.
    RegisterTemplateType<Outline>(
        "Outline", "An outline: moved copies of the graphic's mesh under it.", {kShadow, kOutline});
    RegisterTemplateType<Button>(
        "Button", "A control that runs its click when pressed and released on it.", {kSelectable});
    RegisterTemplateType<InputField>(
        "InputField",
        "A one-line text box: a click focuses it, typed text (an IME's too) goes into it.",
        {kSelectable, kInputField});
    RegisterTemplateType<Slider>(
        "Slider", "A value between two ends, picked by pressing or dragging along the control.",
        {kSelectable, kSlider});
    RegisterTemplateType<RowLayout>(
        "RowLayout", "Places the active children of its object in a row, left to right.",
        {kRowLayout});
}

}  // namespace rt
