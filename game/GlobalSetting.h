#pragma once

#include <string>

#include "runtime/core/Math.h"
#include "ui_framework/FEvent.h"

class BallBase;

/// The game's constants, the tags of the board's colliders, the positions the main window
/// measures, and the game's four events.
class GlobalSetting {
  public:
    /// A dropped ball touched the floor or another ball for the first time.
    inline static vexa::uiframework::FEvent<BallBase*> BallCollisionEvent;
    /// The score of the current game was written.
    inline static vexa::uiframework::FEvent<> ScoreChange;
    /// A new game starts while the main window is already open.
    inline static vexa::uiframework::FEvent<> GameRestart;
    /// A ball has stayed on the warning line for more than 1.5 s.
    inline static vexa::uiframework::FEvent<> TriggerGroundCheck;

    /// Thickness of every wall collider, world units.
    inline static float Ground_Height = 10;
    inline static float Ground_Z = 0;
    inline static const std::string BallTag = "Ball";
    /// Drop position; the main window sets it from its start anchor.
    inline static rt::Vec3 BallShootPos{0, 0, 0};
    /// y of the floor's upper face and of the end line; set by the main window.
    inline static float Ground_Bottom = 0;
    inline static float Ground_Top = 0;
    inline static const std::string GroundTag = "Ground";
    inline static const std::string SideGroundTag = "SideGround";
    inline static const std::string GroundCheck = "GroundCheck";
    inline static const std::string GroundTop = "GroundTop";
    inline static constexpr int MaxBallLevel = 11;
    inline static float BallGravity = 2;
    /// Mass per level: a ball weighs its level times this.
    inline static float BallMass = 1;
};
