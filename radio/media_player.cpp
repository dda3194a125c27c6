// The audio file player over a DirectShow filter graph. The graph is built
// anew for every play and only stopped in between; the presets are tested
// at install by rendering them, once each, into the first graph, which never
// runs. A file repeats by a rewind from the notification window when the
// graph reports its end, with no new run.
//
// When the graph cannot be made or driven the operation fails and nothing
// plays: a graph that cannot be made, lacks an interface or cannot be
// stopped is let go (releasing a graph stops it), a file that does not
// render leaves the new graph empty, and a graph that cannot be told where
// to notify, be run or take the volume is stopped again. The next
// preparation or play builds a graph again.
#include "radio/media_player.h"

#include <cstring>

constinit IGraphBuilder* media_graph = nullptr;
constinit IMediaControl* media_control = nullptr;
constinit IMediaEventEx* media_events = nullptr;
constinit IBasicAudio* media_audio = nullptr;
constinit IMediaSeeking* media_seeking = nullptr;
constinit IVideoWindow* media_video_window = nullptr;
constinit HWND media_notify_window = nullptr;
constinit HINSTANCE media_instance = nullptr;
constinit std::int32_t media_video_rect[4] = {};

constinit std::int32_t media_volume = 0;
constinit bool media_loop = false;
constinit bool media_playing = false;
constinit char media_temp_files[media_temp_file_capacity][media_path_size] = {};
constinit int media_temp_file_count = 0;

namespace {

constexpr char notify_class_name[] = "EventNotify";
constexpr char temp_file_prefix[] = "Res";

template <class Interface>
void release(Interface*& pointer) {
    if (pointer != nullptr) pointer->Release();
    pointer = nullptr;
}

// The graph's interfaces go in the order the player lets them go: the video
// window, seeking, audio, events, control, the graph.
void graph_release_all() {
    release(media_video_window);
    release(media_seeking);
    release(media_audio);
    release(media_events);
    release(media_control);
    release(media_graph);
}

// A new filter graph manager with the four interfaces every graph needs.
// On failure whatever was obtained is let go and every pointer is null.
bool graph_build() {
    void* graph = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &graph))) {
        graph_release_all();
        return false;
    }
    media_graph = static_cast<IGraphBuilder*>(graph);
    void* control = nullptr;
    void* events = nullptr;
    void* audio = nullptr;
    void* seeking = nullptr;
    bool complete = SUCCEEDED(media_graph->QueryInterface(IID_IMediaControl, &control));
    media_control = static_cast<IMediaControl*>(control);
    complete = complete && SUCCEEDED(media_graph->QueryInterface(IID_IMediaEventEx, &events));
    media_events = static_cast<IMediaEventEx*>(events);
    complete = complete && SUCCEEDED(media_graph->QueryInterface(IID_IBasicAudio, &audio));
    media_audio = static_cast<IBasicAudio*>(audio);
    complete = complete && SUCCEEDED(media_graph->QueryInterface(IID_IMediaSeeking, &seeking));
    media_seeking = static_cast<IMediaSeeking*>(seeking);
    if (!complete) graph_release_all();
    return complete;
}

bool graph_take_video_window() {
    void* video = nullptr;
    const bool taken = SUCCEEDED(media_graph->QueryInterface(IID_IVideoWindow, &video));
    media_video_window = static_cast<IVideoWindow*>(video);
    return taken;
}

// Stops the graph; one that will not stop is let go. False when it would
// not stop.
bool graph_halt() {
    if (media_control == nullptr) return true;
    if (SUCCEEDED(media_control->Stop())) return true;
    graph_release_all();
    return false;
}

// The path in UTF-16 from the ANSI code page, terminator included; false
// (and an empty text) when it does not fit.
bool to_wide(const char* path, WCHAR (&wide)[media_path_size]) {
    wide[0] = 0;
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path, -1, wide, media_path_size) != 0) return true;
    wide[0] = 0;
    return false;
}

// Writes the RCDATA resource into a new temporary file, recorded in the next
// entry of media_temp_files. The entry, or null when the table is full or
// the file cannot be made (the empty file is then deleted again).
const char* resource_to_temp_file(HRSRC resource) {
    if (media_temp_file_count >= media_temp_file_capacity) return nullptr;
    const DWORD size = SizeofResource(media_instance, resource);
    const void* data = LockResource(LoadResource(media_instance, resource));
    if (data == nullptr) return nullptr;

    char folder[media_path_size];
    const DWORD folder_length = GetTempPathA(media_path_size, folder);
    if (folder_length == 0 || folder_length >= media_path_size) return nullptr;
    // GetTempFileNameA writes up to MAX_PATH characters; the table keeps 255.
    char name[MAX_PATH];
    if (GetTempFileNameA(folder, temp_file_prefix, 0, name) == 0) return nullptr;
    if (std::strlen(name) >= media_path_size) {
        DeleteFileA(name);
        return nullptr;
    }
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(name);
        return nullptr;
    }
    DWORD written = 0;
    WriteFile(file, data, size, &written, nullptr);
    CloseHandle(file);

    char* entry = media_temp_files[media_temp_file_count++];
    std::memcpy(entry, name, std::strlen(name) + 1);
    return entry;
}

void drain_events() {
    LONG code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    while (media_events != nullptr && SUCCEEDED(media_events->GetEvent(&code, &param1, &param2, 0))) {
        media_events->FreeEventParams(code, param1, param2);
        if (code != EC_COMPLETE && code != EC_USERABORT) continue;
        if (!media_loop) {
            media_playing = false;
            continue;
        }
        if (media_seeking == nullptr) continue;
        LONGLONG start = 0;
        media_seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }
}

}  // namespace

int media_create(HINSTANCE instance, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    media_instance = instance;
    const bool built = graph_build() && graph_take_video_window();
    if (!built) graph_release_all();

    // Registered here and unregistered at destroy, so that the class never
    // outlives the module whose procedure it names (a module unloaded and
    // loaded again, or another one, registers it anew).
    WNDCLASSA notify_class{};
    notify_class.style = 0;
    notify_class.lpfnWndProc = media_notify_window_procedure;
    notify_class.hInstance = instance;
    notify_class.lpszClassName = notify_class_name;
    RegisterClassA(&notify_class);
    media_notify_window = CreateWindowExA(0, notify_class_name, nullptr, WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr,
                                          nullptr, instance, nullptr);
    UpdateWindow(media_notify_window);

    media_video_rect[0] = left;
    media_video_rect[1] = top;
    media_video_rect[2] = width;
    media_video_rect[3] = height;
    return built ? 1 : 0;
}

const char* media_prepare(const char* name) {
    const char* path = name;
    if (HRSRC resource = FindResourceA(media_instance, name, RT_RCDATA); resource != nullptr) {
        path = resource_to_temp_file(resource);
        if (path == nullptr) return nullptr;
    }
    WCHAR wide[media_path_size];
    if (!to_wide(path, wide)) return nullptr;
    if (media_graph == nullptr && !graph_build()) return nullptr;
    if (FAILED(media_graph->RenderFile(wide, nullptr))) return nullptr;
    return path;
}

int media_play(const char* path, int loop) {
    WCHAR wide[media_path_size];
    const bool converted = to_wide(path, wide);

    // The old graph goes, stopped, whatever it does.
    release(media_video_window);
    if (media_control != nullptr) media_control->Stop();
    graph_release_all();
    media_loop = false;
    media_playing = false;

    if (!graph_build()) return 0;
    if (!converted || FAILED(media_graph->RenderFile(wide, nullptr))) return 0;
    if (!graph_take_video_window()) {
        graph_release_all();
        return 0;
    }
    media_video_window->put_Owner(reinterpret_cast<OAHWND>(GetActiveWindow()));
    media_video_window->put_WindowStyle(WS_CHILD | WS_CLIPCHILDREN);
    media_video_window->SetWindowPosition(media_video_rect[0], media_video_rect[1], media_video_rect[2],
                                          media_video_rect[3]);
    media_video_window->SetWindowForeground(OATRUE);

    media_loop = loop == 1;
    if (FAILED(media_events->SetNotifyWindow(reinterpret_cast<OAHWND>(media_notify_window), media_notify_message,
                                             0)) ||
        FAILED(media_control->Run()) || FAILED(media_audio->put_Volume(media_volume))) {
        media_loop = false;
        graph_halt();
        return 0;
    }
    media_playing = true;
    return 1;
}

int media_stop() {
    const bool stopped = graph_halt();
    media_loop = false;
    media_playing = false;
    if (media_video_window != nullptr) media_video_window->put_Visible(OAFALSE);
    return stopped ? 1 : 0;
}

int media_set_volume(std::int32_t level) {
    media_volume = level;
    if (media_volume > 0) media_volume = 0;
    if (media_volume < -10000) media_volume = -10000;
    if (!media_playing || media_audio == nullptr) return 1;
    if (SUCCEEDED(media_audio->put_Volume(media_volume))) return 1;
    // A file that cannot be set to the radio's level does not go on playing.
    media_stop();
    return 0;
}

int media_destroy() {
    for (int entry = 0; entry < media_temp_file_count; ++entry) DeleteFileA(media_temp_files[entry]);
    media_temp_file_count = 0;

    media_stop();
    if (media_video_window != nullptr) {
        media_video_window->put_Visible(OAFALSE);
        media_video_window->put_Owner(0);
    }
    if (media_events != nullptr) media_events->SetNotifyWindow(0, 0, 0);
    if (media_notify_window != nullptr) DestroyWindow(media_notify_window);
    media_notify_window = nullptr;
    UnregisterClassA(notify_class_name, media_instance);
    graph_release_all();
    return 1;
}

LRESULT CALLBACK media_notify_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == media_notify_message) drain_events();
    return DefWindowProcA(window, message, wparam, lparam);
}
