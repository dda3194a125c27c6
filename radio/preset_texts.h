// The texts a preset takes when it has no file to play: the path (and name)
// of a preset never assigned, and the name of a preset whose file is gone
// or cannot be played. Both are shown in the preset's tooltip.
#pragma once

inline constexpr char preset_no_file[] = "No file assigned.";
inline constexpr char preset_file_not_found[] = "File not found.";
