#pragma once

/// Makes the pictures of the game's windows ahead, before any of them opens: the glyphs
/// of their labels (the local table's texts in the current language and score digits) and
/// their generated sprites, and those of the gold ball that comes with the win window, so
/// the frame that opens a window does not make them. The main window, shown from the first
/// frame, is made at once; the others a few labels a frame from the second frame on, so the
/// first frame comes sooner and no frame makes many. `host` runs the routine.
class GameCtrl;
void PrepareGameWindows(GameCtrl& host);
