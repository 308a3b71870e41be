// The frame update's menu walk.
#pragma once

class GameApp;

// The menus offered the frame's input in list order (in the main menu only its screens and
// its two windows), over the list as it stood when the walk began; true when one of them
// has the mouse.
bool WalkMenus(GameApp& app);
