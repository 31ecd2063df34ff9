/*
 * Makes the game's components known to the template system under the names that templates use. The
 * constant tables describe the properties by name, kind of value, default and meaning, and
 * RegisterGameComponentTypes passes them on together with the type. The values themselves are read
 * by a component's own Deserialize, so a key has to be spelled the same in both places. A default
 * here repeats the member's initialiser, as with m_size, 3 in the table and 3.0f in the class.
 */
#include "game/GameComponentTypes.h"

#include "game/AutoRotate.h"
#include "game/BallBase.h"
#include "game/BallEffectBase.h"
#include "game/BallManager.h"
#include "game/CanvasFix.h"
#include "game/CustomOutline.h"
#include "game/EffectManager.h"
#include "game/FpsDisplay.h"
#include "game/GameCtrl.h"
#include "game/GameLoseWindowCtrl.h"
#include "game/Ground.h"
#include "game/GroundManager.h"
#include "game/ImageAnim.h"
#include "game/ImageAutoSize.h"
#include "game/MainWindowCtrl.h"
#include "game/MergeBrimoWindowCtrl.h"
#include "game/showFPS.h"
#include "runtime/core/TemplateFormat.h"
#include "runtime/ui/UIRegistration.h"
#include "ui_framework/UIFrameworkRegistration.h"
#if BRIMO_WITH_EXAMPLE
#include "game/example.h"
#endif

namespace {

using rt::TemplateKey;
namespace key = rt::key;

// Shared by BallBase and BallEffectBase. The range in the text follows GlobalSetting::MaxBallLevel
// and has to change with it.
constexpr TemplateKey kLevel[] = {
    {"level", key::Integer, "1", "The ball level, 1 to 11."},
};

// Lists only what the effect has besides its level; the registration joins kLevel to it.
constexpr TemplateKey kBallEffect[] = {
    {"ballParticle", key::Node, "",
     "The ParticleSystem that plays; its duration is how long the effect lasts."},
    {"thirdStepObj", key::Node, "", "An object shown while the effect plays."},
};

// The numbers do not follow the order of creation: CreateMergeEffect first makes ten shards from
// merge02Sprite, then twenty drops from merge01Sprite.
constexpr TemplateKey kEffectManager[] = {
    {"ballScaleCurve", key::Curve, "linear", "How a new ball grows from 0 to full size."},
    {"merge01Sprite", key::Sprites, "", "The burst's drop picture per level (1 first)."},
    {"merge02Sprite", key::Sprites, "", "The burst's shard picture per level."},
    {"merge03Sprite", key::Sprites, "", "The burst's flash-ring picture per level."},
};

// At 60 a full turn takes 6 s.
constexpr TemplateKey kAutoRotate[] = {
    {"rotateSpeed", key::Number, "60", "Degrees per second, counter-clockwise."},
};

// A whole pulse, out and back, takes twice animDuration: 2.4 s at the default.
constexpr TemplateKey kImageAnim[] = {
    {"currAnimType", "\"None\" | \"HuXi\", or 0 | 1", "\"None\"",
     "HuXi: a slow breathing pulse of the object's scale."},
    {"animValue", key::Number, "1.1", "The scale the pulse reaches."},
    {"animDuration", key::Number, "1.2", "Seconds of one half of the pulse."},
};

// glintWidth wraps around the six corners: vertex 0 with width 2 lights 4, 5, 0, 1 and 2, and from
// width 3 on all six are lit.
constexpr TemplateKey kCustomOutline[] = {
    {"offset", key::Vec2, "[1, -1]", "Read as a shadow's, unused: `m_size` moves the copies."},
    {"m_size", key::Number, "3", "How far the eight copies are moved, canvas units."},
    {"glintEffect", key::Bool, "false", "Lights the same corners of every character."},
    {"glintVertex", key::Integer, "0", "The corner (0 to 5 of a character's six) lit first."},
    {"glintWidth", key::Integer, "0", "How many corners to each side of it are lit too."},
    {"glintColor", key::Colour, "\"#FFFFFFFF\"", "The colour of the lit corners."},
};

// Node entries have no default, so their third field stays empty.
constexpr TemplateKey kMainWindowCtrl[] = {
    {"score", key::Node, "", "The Text of the running score."},
    {"bottom", key::Node, "", "The UiRect at the floor's upper face."},
    {"startPos", key::Node, "", "The UiRect at the drop position."},
    {"checkLine", key::Node, "", "The Image of the warning line, at the end line's height."},
};

constexpr TemplateKey kGameLoseWindowCtrl[] = {
    {"step1Btn", key::Node, "", "The Button of the first step (\"Next\")."},
    {"step2Plane", key::Node, "", "The object of the second step, shown after it."},
    {"maxScore", key::Node, "", "The Text of the best score."},
    {"currScore", key::Node, "", "The Text of this game's score."},
    {"tips", key::Node, "", "The Text of the share of players beaten."},
    {"nextBtn", key::Node, "", "The Button that starts the next game (\"Play Again\")."},
};

// No default is listed for this curve, unlike ballScaleCurve, which is described as linear.
constexpr TemplateKey kMergeBrimoWindowCtrl[] = {
    {"brimoShowCurve", key::Curve, "", "How the top-level ball's picture scales in."},
    {"brimoEffect", key::Node, "", "The top-level ball's picture."},
    {"particleEffect", key::Node, "", "The effect shown with it (hidden until then)."},
    {"topTransform", key::Node, "", "Where the picture starts."},
    {"centerTransform", key::Node, "", "Where it moves to; it shares the picture's parent."},
};

}  // namespace

// The string is what templates refer to, so renaming a class leaves them valid as long as the
// string stays. The braces hold the key tables in order; a type without them lists no properties
// of its own.
void RegisterGameComponentTypes() {
    using rt::RegisterTemplateType;
    // Fetched once and put in front of the own keys of all three window controllers.
    const rt::TemplateKeys ctrl = vexa::uiframework::WindowControllerKeys();
    RegisterTemplateType<BallBase>(
        "BallBase", "A ball on the board: its level, physics states, merges and line timers.",
        {kLevel});
    RegisterTemplateType<Ground>("Ground", "Marks a wall object of the board.");
    RegisterTemplateType<GroundManager>(
        "GroundManager", "Builds the board's walls, floor, end zone and warning line.");
    RegisterTemplateType<EffectManager>(
        "EffectManager", "The grow-in of new balls, the merge bursts and the pooled effects.",
        {kEffectManager});
    RegisterTemplateType<BallEffectBase>(
        "BallEffectBase", "A ready-made particle effect of one level, pooled by the effects.",
        {kLevel, kBallEffect});
    // No keys: the ball templates are found by path in LoadAllBall, not named by a property.
    RegisterTemplateType<BallManager>(
        "BallManager", "Owns every ball: templates, pools, the next ball, merges and the score.");
    RegisterTemplateType<GameCtrl>("GameCtrl",
                                   "The game controller: start, restart, loss, win, the merge "
                                   "counter.");
    // The threshold is the constant kSquatRatio, so there is nothing to set from a template.
    RegisterTemplateType<CanvasFix>(
        "CanvasFix", "Lets squat screens fit the interface by height and tall ones by width.");
    RegisterTemplateType<ImageAutoSize>(
        "ImageAutoSize", "Makes a background image cover its canvas without distortion.");
    RegisterTemplateType<AutoRotate>("AutoRotate", "Turns a decoration steadily.", {kAutoRotate});
    RegisterTemplateType<ImageAnim>("ImageAnim", "Animates a decoration.", {kImageAnim});
    RegisterTemplateType<FpsDisplay>("FpsDisplay",
                                     "Shows the frame rate over real time on its object's Text.");
    RegisterTemplateType<showFPS>("showFPS", "Shows the frame rate from the smoothed frame time.");
    // Shadow's keys come along because CustomOutline::Deserialize calls Shadow::Deserialize first.
    RegisterTemplateType<CustomOutline>(
        "CustomOutline",
        "An outline of eight copies under a text, optionally lighting the same corners of "
        "every character.",
        {rt::ShadowKeys(), kCustomOutline});
    RegisterTemplateType<MainWindowCtrl>("MainWindowCtrl", "Controller of the main window's view.",
                                         {ctrl, kMainWindowCtrl});
    RegisterTemplateType<GameLoseWindowCtrl>("GameLoseWindowCtrl",
                                             "Controller of the game-over window's view.",
                                             {ctrl, kGameLoseWindowCtrl});
    RegisterTemplateType<MergeBrimoWindowCtrl>("MergeBrimoWindowCtrl",
                                               "Controller of the win window's view.",
                                               {ctrl, kMergeBrimoWindowCtrl});
#if BRIMO_WITH_EXAMPLE
    // Stands under the same condition as the include above; without that header the type is
    // unknown here.
    RegisterTemplateType<example>("example", "Debug keys for the reward layer.");
#endif
}
