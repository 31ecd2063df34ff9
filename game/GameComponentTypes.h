#pragma once

/// Registers the game's own component types with the template keys each takes.
void RegisterGameComponentTypes();
