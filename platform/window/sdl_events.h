// Inside the platform layer only: the SDL events the window facet pumps, offered to other
// facets (input) before they become window messages.
#pragma once

#include <SDL.h>

#include <functional>

using SdlEventObserver = std::function<void(const SDL_Event&)>;

// Returns an id for RemoveSdlEventObserver. Observers run on the thread that pumps.
int AddSdlEventObserver(SdlEventObserver observer);
void RemoveSdlEventObserver(int id);
// Starts SDL's video subsystem once; false when no display can be opened.
bool EnsureSdlVideo();
// Hands one event to the observers and turns it into window events (what pumping does).
void DeliverSdlEvent(const SDL_Event& event);
