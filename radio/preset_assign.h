// The presets' files: their check at install, and the assignment of a new
// file to a preset through the open-file dialog. Slot k (0 to 5) is FM
// preset k + 1, slot k (6 to 11) AM preset k - 5.
#pragma once

// Prepares each preset's file with the file player, FM 1 to 6 then AM 1 to
// 6, into preset_playable. A preset that cannot play is named "No file
// assigned." when it has none, else "File not found."; one that plays keeps
// the name read from the settings.
void presets_validate();

// Lets the user choose a file for `slot` (0 to 11) and returns the path to
// play for the slot, or null when nothing is to play: the dialog was
// cancelled or failed (nothing changed), or the chosen file cannot be
// prepared (the slot's path and name stay as they were, and the slot is
// silent). A chosen file that can be prepared becomes the slot's path, its
// file name the slot's name, and the slot's own copy of the path is what
// plays. dialog_folder follows the chosen file either way; preset_saved_name
// does not change. A slot outside 0 to 11 opens no dialog.
const char* preset_assign(int slot);
