// The frame drawing's globals: the water-surface and caustic animation frames with the
// times of their last steps and the first frame of the title screen (the primitives drawn
// this frame are in app/core/drawing_state.h). GameApp::RenderFrame is in
// app/render_frame.cpp.
#pragma once

#include <cstdint>

// The current water-surface frame (of GameApp.animatedTextures) and its last step (ms).
extern std::int32_t AnimationFrame;
extern float AnimationFrameTime;
// The current caustic frame (of GameApp.causticTextures) and its last step (ms).
extern std::int32_t CausticFrame;
extern float CausticFrameTime;
// GameClock of the title screen's first frame, and whether that frame has been drawn.
extern float TitleStartTime;
extern bool TitleStartTaken;

// The title screen gives way to the main menu after this long without a click (ms).
constexpr float kTitleScreenMs = 9000.0f;
// The water surface steps every 100 ms, the caustics every 50 ms.
constexpr float kSurfaceFrameMs = 100.0f;
constexpr float kCausticFrameMs = 50.0f;
// The colour of the debug overlay's lines.
constexpr unsigned kDebugTextColour = 0xFF14FA00u;
