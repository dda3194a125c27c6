// The audio file player: plays one media file at a time (MIDI, MP3, WAV,
// WMA, or a media resource of the module written to a temporary file)
// through a DirectShow filter graph, repeats it endlessly when asked, and
// applies the FM and AM volume. The graph's notifications arrive at a hidden
// window of the class "EventNotify", whose procedure rewinds a repeating file
// at its end. Everything is module-wide, created at install and destroyed
// at kill, and runs on the panel thread.
//
// A graph that cannot be made or driven never ends the host: the operation
// reports 0, nothing plays, and the next preparation or play builds a graph
// again.
#pragma once

#include <cstdint>

#include "platform/windows_api.h"

// Temporary files written from module resources that media_destroy deletes:
// the twelve presets of an install, and room for assignments after it. A
// resource prepared while the table is full is refused (media_prepare gives
// null) and no file is written.
constexpr int media_temp_file_capacity = 32;
constexpr int media_path_size = 256;

// The graph and the five interfaces obtained from it, replaced together; all
// null before media_create, after media_destroy and after a graph that
// could not be made or driven was let go.
extern IGraphBuilder* media_graph;
extern IMediaControl* media_control;
extern IMediaEventEx* media_events;
extern IBasicAudio* media_audio;
extern IMediaSeeking* media_seeking;
extern IVideoWindow* media_video_window;
// The hidden "EventNotify" window the graph's notifications are posted to.
extern HWND media_notify_window;
// The module instance given to media_create: resources are looked up in it
// and the window class is registered for it.
extern HINSTANCE media_instance;
// Where the video window of a file with pictures goes: left, top, width,
// height (the radio gives 0, 0, 0, 0).
extern std::int32_t media_video_rect[4];

// The level applied to the graph's audio, hundredths of a decibel, -10000
// (silence) to 0 (full volume).
extern std::int32_t media_volume;
// The file restarts at its end.
extern bool media_loop;
// A file is playing: volume changes reach the graph only while it is.
extern bool media_playing;
extern char media_temp_files[media_temp_file_capacity][media_path_size];
extern int media_temp_file_count;

// The notification message the graph posts to the window (WM_APP + 1).
constexpr UINT media_notify_message = WM_APP + 1;

// Keeps the instance and the video rectangle, creates the graph with its
// interfaces and the notification window. Returns 1, or 0 when the graph or
// one of its interfaces could not be had (the window is made all the same).
int media_create(HINSTANCE instance, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
// Resolves `name`, a file path or the name of an RCDATA resource of the
// module (at most 255 characters; a resource is written to a new temporary
// file "Res....tmp"), and renders it into the current graph to test that it
// plays. Returns the path to play: `name` itself for a file, the temporary
// file's entry of media_temp_files for a resource; null when it does not
// render (a missing or unplayable file, or a text that names no file, such
// as "No file assigned.").
const char* media_prepare(const char* name);
// Rebuilds the graph for `path` (as media_prepare returned it) and runs it
// at media_volume; loop 1 repeats the file, any other value plays it once.
// Returns 1, or 0 when the file could not be played (nothing plays).
int media_play(const char* path, int loop);
// Stops the graph, which stays built. Returns 1, or 0 when the graph could
// not be stopped (it is then let go, so nothing plays).
int media_stop();
// Stores the level, clamped to -10000 to 0, and applies it while a file
// plays. Returns 1, or 0 when a playing graph refused it (play then stops).
int media_set_volume(std::int32_t level);
// Deletes the temporary files, stops, lets the graph and the window go and
// unregisters the window class. Returns 1.
int media_destroy();

// The "EventNotify" window's procedure: on the notification message it
// takes every queued event of the graph; at the end of a repeating file it
// rewinds it, at the end of a file played once it clears media_playing.
// Every message then goes to DefWindowProcA.
LRESULT CALLBACK media_notify_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
