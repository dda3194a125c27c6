// The radio's settings file beside the gauge module: the twelve presets'
// names and paths, the folder the assignment dialog opens in and the two
// volume levels. Read once at install, written once at kill by way of a
// temporary file that then replaces it.
//
// The file holds 27 lines of ANSI text, each ended by a carriage return and
// a line feed: for slot k (0 to 11) the name on line 2k + 1 and the path on
// line 2k + 2, the dialog's folder on line 25, then the FM and AM volume and
// the CD volume as percentages printed with "%3d" (level = percent x 100 -
// 10000).
#pragma once

#include "platform/windows_api.h"
#include "radio/radio_state.h"

// The module's file path with its ".gau" ending (in any letter case)
// replaced by ".dat", or ".dat" added; empty when the module's path cannot
// be had or the settings file's name would not fit in 255 characters, and
// then no settings file is read or written.
extern char module_path[radio_text_size];
// The settings file: module_path in lower case.
extern char settings_path[radio_text_size];
// The file a save writes before it replaces the settings file: module_path
// with ".txt" for ".dat", in the module path's letter case.
extern char temp_settings_path[radio_text_size];
// The current directory at the last save: the base of the relative paths
// written.
extern char current_directory[radio_text_size];

// Reads the settings file of the module `instance` into the preset names
// and paths (each name also into preset_saved_name), dialog_folder and the
// two volume levels. A line that is missing keeps its item's value; an
// empty line is read as an empty name or path; lines 25 to 27 count only
// when they hold text: line 25 replaces dialog_folder only when it names a
// folder that exists (or cannot be made), a volume line that is missing or
// outside 0 to 100 gives 90 (FM and AM) or 20 (CD) percent.
//
// When the settings file is missing but a save was interrupted after it
// removed the old file (the temporary file is there), the temporary file is
// read instead. When neither can be read, the settings file is created with
// one line holding a space, and every preset path becomes "No file
// assigned."; the names, the folder and the levels keep their values.
void settings_load(HINSTANCE instance);

// Writes the settings to the temporary file, then replaces the settings file
// with it. A preset named "File not found." is written with the name read at
// install; paths and the dialog's folder are written relative to the
// current directory when that form names what exists, else as stored. When
// the temporary file cannot be opened or written in full, the settings file
// is left as it was.
void settings_save();
