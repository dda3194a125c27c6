// The CD mode's volume: the volume control of the sound card's CD audio line
// in the Windows audio mixer, which the CD drive's sound enters. Opened at
// install, set from the radio's CD level, closed at kill. Failing to open or
// close the mixer is told in a message box; every other failure is silent.
#pragma once

#include <cstdint>

#include "platform/windows_api.h"

// The first mixer device while it is open; 0 when closed.
extern HMIXER mixer_handle;

// Opens mixer device 0 and finds the volume control of its CD audio line.
// Returns 1 when the control was found and its value read, 0 otherwise.
int mixer_volume_open();
// Sets the control from a level in hundredths of a decibel, -10000 silence
// to 0 full, each 100 units one percent of the control's range; levels
// outside are clamped. Changes nothing when the open found no control.
void mixer_volume_set(std::int32_t level);
// Closes the mixer. Returns 1, or 0 when it could not be closed.
int mixer_volume_close();
