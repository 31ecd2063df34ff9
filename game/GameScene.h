#pragma once

namespace rt {
class Scene;
}

/// Makes the game's components known to templates (the runtime's physics, drawing, audio and
/// user-interface components, the window framework's and the platform's included), adds the burst's
/// sorting layer and registers the game's windows by name. Safe to call more than once.
void RegisterGameComponents();

/// The game scene: the main camera (tagged "MainCamera", orthographic, centred on x = 0), the
/// background, and the game controller, ball, effect and wall managers. The controller opens
/// the main window before the first frame, which measures the board and starts the game.
void BuildGameScene(rt::Scene& scene);
