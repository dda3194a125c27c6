// A version 700 test gauge that plays a file through the DirectShow filter
// graph the way a media player gauge does: at install it creates the graph
// and its interfaces and a hidden notification window; messages of its own
// render D:\probe.media (1100), run (1101), stop (1102) and set the volume to
// the extra word (1103); the window procedure takes every event the graph
// queued, frees it, and rewinds the file when one says play completed, so
// the file plays again without a new run. Its kill releases everything.
// The string shows the last result, the notifications and the events taken.
#include <cstdint>
#include <cstdio>

#include "frame/gauge_routines.h"
#include "platform/windows_api.h"

extern GaugeHeader700 media_probe;

double GAUGE_CALL state_text_value(ElementHeader* element);

constexpr std::int32_t render_message = 1100, run_message = 1101, stop_message = 1102, volume_message = 1103;
constexpr UINT graph_notification = WM_APP + 1;

constinit IGraphBuilder* graph = nullptr;
constinit IMediaControl* control = nullptr;
constinit IMediaEventEx* events = nullptr;
constinit IMediaSeeking* seeking = nullptr;
constinit IBasicAudio* audio = nullptr;
constinit HWND notify_window = nullptr;
constinit HRESULT last_result = S_OK;
constinit int notifications = 0, events_taken = 0;

LRESULT CALLBACK notify_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == graph_notification && events != nullptr) {
        ++notifications;
        LONG code = 0;
        LONG_PTR param1 = 0, param2 = 0;
        while (SUCCEEDED(events->GetEvent(&code, &param1, &param2, 0))) {
            ++events_taken;
            events->FreeEventParams(code, param1, param2);
            if (code == EC_COMPLETE) {
                LONGLONG start = 0;
                seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
            }
        }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void create_player(HINSTANCE instance) {
    CoInitialize(nullptr);
    last_result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph));
    if (FAILED(last_result)) return;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = notify_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = "MediaProbeNotify";
    RegisterClassA(&window_class);
    notify_window = CreateWindowExA(0, "MediaProbeNotify", nullptr, WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr,
                                    instance, nullptr);
    events->SetNotifyWindow(reinterpret_cast<OAHWND>(notify_window), graph_notification, 0);
}

template <class Interface>
void release(Interface*& part) {
    if (part != nullptr) part->Release();
    part = nullptr;
}

void destroy_player() {
    if (control != nullptr) control->Stop();
    if (events != nullptr) events->SetNotifyWindow(0, 0, 0);
    if (notify_window != nullptr) DestroyWindow(notify_window);
    notify_window = nullptr;
    release(audio);
    release(seeking);
    release(events);
    release(control);
    release(graph);
    CoUninitialize();
}

void GAUGE_CALL media_probe_callback(GaugeHeader*, std::int32_t message, std::uint32_t extra) {
    switch (message) {
        case panel_service_pre_install:
            create_player(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(extra)));
            break;
        case panel_service_pre_kill: destroy_player(); break;
        case render_message:
            if (graph != nullptr) {
                WCHAR path[256];
                MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "D:\\probe.media", -1, path, 256);
                last_result = graph->RenderFile(path, nullptr);
            }
            break;
        case run_message:
            if (control != nullptr) last_result = control->Run();
            break;
        case stop_message:
            if (control != nullptr) last_result = control->Stop();
            break;
        case volume_message:
            if (audio != nullptr) last_result = audio->put_Volume(static_cast<LONG>(extra));
            break;
        default: break;
    }
}

extern v700::StringElement state_text;

constinit ElementHeader* background_next[] = {&state_text.header, nullptr};

constinit v700::StaticImageElement background = {
    .header = {.kind = element_static_image, .bitmap_id = 100, .gauge = &media_probe.header,
               .next_elements = background_next},
};

constinit v700::StringElement state_text = {
    .header = {.kind = element_string, .bitmap_id = -1, .x = 0, .y = 0, .gauge = &media_probe.header},
    .text = {.width = 200, .height = 12, .foreground = 0xFFFFFF, .font_name = "Courier New", .font_weight = 400,
             .character_set = 1, .draw_text_flags = 0x25, .max_characters = 40},
    .callback = state_text_value,
};

constinit ElementHeader* media_probe_elements[] = {&background.header, nullptr};

constinit MouseRect media_probe_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
};

using media_probe_routines = frame::Routines700<media_probe>;
constinit GaugeHeader700 media_probe = frame::gauge_header_700<media_probe_routines>(
    "media_probe", media_probe_elements, 50, media_probe_mouse_rects, media_probe_callback);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&media_probe.header);
}

double GAUGE_CALL state_text_value(ElementHeader* element) {
    auto* text = reinterpret_cast<v700::StringElement*>(element);
    std::snprintf(text->text.host_string_buffer, text->text.max_characters + 1, "hr 0x%08lX n%d e%d",
                  static_cast<unsigned long>(last_result), notifications, events_taken);
    return 0.0;
}
