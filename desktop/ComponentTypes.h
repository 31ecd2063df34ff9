#pragma once

namespace brimo {

/// Makes every component type of the program known to templates, with its keys: the game's,
/// the reward layer's, the ad layer's and the desktop's own. Templates are checked against
/// these when they load, so this runs before the first one does. Safe to call again.
void RegisterEveryComponentType();

}  // namespace brimo
