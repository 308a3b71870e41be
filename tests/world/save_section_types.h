// The terrain-object types the saved-game section's test and fuzz target read blocks of.
#pragma once

// Scenery 0, a mover 1, an enemy 2, a worker inside buildings with a looping sound 3, a
// vent with a looping sound 4, treasure whose sound is the placeholder "sound" 5, a lit
// mover 6, a disabled type 7, a disaster object 8, a disabled namesake of the mover 9.
constexpr const char* kSaveSectionTypes =
    "[OBJECT_BEGIN] [MODEL_NAME] kelp "
    "[OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] raider [OBJECT_TYPE] 1 [ENEMY] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] worker [INSIDE_BUILDING] 1 [LOOP_SOUND] 1 [SOUND_NAME] hum "
    "[OBJECT_BEGIN] [MODEL_NAME] vent [LOOP_SOUND] 1 [SOUND_NAME] hum "
    "[OBJECT_BEGIN] [MODEL_NAME] treasure [LOOP_SOUND] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] lamp [OBJECT_TYPE] 1 [ACTIVE_LIGHT] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] gone [DISABLE] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] disaster_7 [OBJECT_TYPE] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] fish [DISABLE] 1 [END]";
