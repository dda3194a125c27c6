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

// Whether the kill may write the settings: set at install, false when a
// settings file is there that could not be read (another program holds it,
// access is refused, no file can be opened), or when the settings were read
// from the temporary file and could not be put in place; the file is then
// left as it was.
extern bool settings_replaceable;

// Reads the settings file of the module `instance` into the preset names
// and paths (each name also into preset_saved_name), dialog_folder and the
// two volume levels. A line that is missing keeps its item's value; an
// empty line is read as an empty name or path; lines 25 to 27 count only
// when they hold text: line 25 replaces dialog_folder only when it names a
// folder that exists (or cannot be made), a volume line that is missing or
// outside 0 to 100 gives 90 (FM and AM) or 20 (CD) percent.
//
// When the settings file is missing but a save was interrupted after it
// removed the old file, the temporary file holds the settings: it is read
// instead when it has the shape a save gives it (27 lines, the last two
// numbers), and then put in place of the settings file. Any other file of
// that name is left alone. When there are no settings to read, the settings
// file is created with one line holding a space; when the settings file is
// there but cannot be read, nothing is created. In both cases every preset
// path becomes "No file assigned." and the names, the folder and the levels
// keep their values.
void settings_load(HINSTANCE instance);

// Writes the settings to the temporary file, flushes it to the disk, then
// puts it in place of the settings file in one step, so that a whole
// settings file, old or new, is there at every moment. A preset named "File
// not found." is written with the name read at install; paths and the
// dialog's folder are written relative to the current directory when that
// form names what exists, else as stored; a volume level is written within
// silence and full volume. When the temporary file cannot be written and
// flushed in full, or cannot be put in place, it is removed and the settings
// file is left as it was; nothing is written when settings_replaceable is
// false.
void settings_save();
