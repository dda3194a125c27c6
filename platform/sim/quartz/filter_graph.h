// The filter graph manager object that CoCreateInstance(CLSID_FilterGraph)
// makes: one COM object with six interfaces, each a part of it with its own
// vtable, sharing the object's reference count (also counted per interface,
// so that a test can tell which interface a module forgot to release) and
// its state in the machine's record (media_graphs.h). QueryInterface on
// any part gives any other; IUnknown, IFilterGraph and IGraphBuilder are the
// same part, as are IMediaEvent and IMediaEventEx.
//
// The graph renders files the machine recognises (media_files.h) and
// treats them as sound only: IBasicAudio sets the volume of what it
// renders, and IVideoWindow, with no video renderer in the graph, refuses
// every call with E_NOINTERFACE as a real graph does for a sound file.
// Filters and pins are not simulated, so the IFilterGraph methods on them
// give E_NOTIMPL, and the automation parts offer no type information.
//
// Every method keeps the journal and takes the fault plan (E_FAIL unless
// the rule gives an error), under the name of the part it was called
// through: "IMediaControl::Run", "IMediaEventEx::GetEvent".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sim/include/dshow.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/ole32/com_calls.h"
#include "platform/sim/quartz/media_graphs.h"
#include "platform/sim/quartz/quartz_state.h"

namespace winsim::filter_graph {

enum Facet : unsigned { builder, control, events, seeking, audio, video };
constexpr unsigned facet_count = 6;
extern const char* const facet_names[facet_count];

inline HRESULT failed(Call& call, HRESULT result) {
    return call.fails(result, static_cast<std::uint32_t>(result), {hresult_arg(result)});
}
inline HRESULT succeeded(Call& call, HRESULT result = S_OK) { return call.returns(result, {hresult_arg(result)}); }

// Time as DirectShow gives it: 100-nanosecond units.
inline LONGLONG reference_time(std::uint64_t ns) { return static_cast<LONGLONG>(ns / 100); }

class FilterGraph;

// The IUnknown methods of one part.
template <class Interface>
class Part : public Interface {
public:
    Part(FilterGraph& graph, Facet facet) : graph_(graph), facet_(facet) {}
    HRESULT WINAPI QueryInterface(REFIID interface_id, void** object) override;
    ULONG WINAPI AddRef() override;
    ULONG WINAPI Release() override;

protected:
    // The journal's name of a method called through this part: "IMediaControl::Run".
    std::string method(const char* name) const { return std::string(facet_names[facet_]) + "::" + name; }
    MediaGraphData& data() const;
    // The graph may play on towards its stop position: the clock looks at it
    // (called holding the machine).
    void watch_play() const;

    FilterGraph& graph_;
    Facet facet_;
};

// The IDispatch methods of an automation part: no type information, so no
// member is reached by name or through Invoke.
template <class Interface>
class DispatchPart : public Part<Interface> {
public:
    using Part<Interface>::Part;
    HRESULT WINAPI GetTypeInfoCount(UINT* count) override;
    HRESULT WINAPI GetTypeInfo(UINT index, LCID locale, ITypeInfo** type_info) override;
    HRESULT WINAPI GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                                 DISPID* identifiers) override;
    HRESULT WINAPI Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* parameters,
                          VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;
};

class GraphBuilder final : public Part<IGraphBuilder> {
public:
    explicit GraphBuilder(FilterGraph& graph) : Part(graph, builder) {}
    HRESULT WINAPI AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT WINAPI RemoveFilter(IBaseFilter* filter) override;
    HRESULT WINAPI EnumFilters(IEnumFilters** filters) override;
    HRESULT WINAPI FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
    HRESULT WINAPI ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* media_type) override;
    HRESULT WINAPI Reconnect(IPin* pin) override;
    HRESULT WINAPI Disconnect(IPin* pin) override;
    HRESULT WINAPI SetDefaultSyncSource() override;
    HRESULT WINAPI Connect(IPin* output, IPin* input) override;
    HRESULT WINAPI Render(IPin* output) override;
    HRESULT WINAPI RenderFile(LPCWSTR file, LPCWSTR play_list) override;
    HRESULT WINAPI AddSourceFilter(LPCWSTR file, LPCWSTR filter_name, IBaseFilter** filter) override;
    HRESULT WINAPI SetLogFile(DWORD_PTR file) override;
    HRESULT WINAPI Abort() override;
    HRESULT WINAPI ShouldOperationContinue() override;

private:
    HRESULT not_simulated(const char* name, std::initializer_list<Arg> arguments, const void* caller);
};

class MediaControl final : public DispatchPart<IMediaControl> {
public:
    explicit MediaControl(FilterGraph& graph) : DispatchPart(graph, control) {}
    HRESULT WINAPI Run() override;
    HRESULT WINAPI Pause() override;
    HRESULT WINAPI Stop() override;
    HRESULT WINAPI GetState(LONG timeout_ms, OAFilterState* state) override;
    HRESULT WINAPI RenderFile(BSTR file) override;
    HRESULT WINAPI AddSourceFilter(BSTR file, IDispatch** filter) override;
    HRESULT WINAPI get_FilterCollection(IDispatch** filters) override;
    HRESULT WINAPI get_RegFilterCollection(IDispatch** filters) override;
    HRESULT WINAPI StopWhenReady() override;

private:
    HRESULT change_state(const char* name, MediaGraphState state, unsigned MediaGraphRecord::*count,
                         const void* caller);
};

class MediaEvents final : public DispatchPart<IMediaEventEx> {
public:
    explicit MediaEvents(FilterGraph& graph) : DispatchPart(graph, events) {}
    HRESULT WINAPI GetEventHandle(OAEVENT* event) override;
    HRESULT WINAPI GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout_ms) override;
    HRESULT WINAPI WaitForCompletion(LONG timeout_ms, LONG* code) override;
    HRESULT WINAPI CancelDefaultHandling(LONG code) override;
    HRESULT WINAPI RestoreDefaultHandling(LONG code) override;
    HRESULT WINAPI FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
    HRESULT WINAPI SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance_data) override;
    HRESULT WINAPI SetNotifyFlags(LONG no_notify_flags) override;
    HRESULT WINAPI GetNotifyFlags(LONG* no_notify_flags) override;

private:
    HRESULT default_handling(const char* name, LONG code, const void* caller);
};

class MediaSeeking final : public Part<IMediaSeeking> {
public:
    explicit MediaSeeking(FilterGraph& graph) : Part(graph, seeking) {}
    HRESULT WINAPI GetCapabilities(DWORD* capabilities) override;
    HRESULT WINAPI CheckCapabilities(DWORD* capabilities) override;
    HRESULT WINAPI IsFormatSupported(const GUID* format) override;
    HRESULT WINAPI QueryPreferredFormat(GUID* format) override;
    HRESULT WINAPI GetTimeFormat(GUID* format) override;
    HRESULT WINAPI IsUsingTimeFormat(const GUID* format) override;
    HRESULT WINAPI SetTimeFormat(const GUID* format) override;
    HRESULT WINAPI GetDuration(LONGLONG* duration) override;
    HRESULT WINAPI GetStopPosition(LONGLONG* stop) override;
    HRESULT WINAPI GetCurrentPosition(LONGLONG* current) override;
    HRESULT WINAPI ConvertTimeFormat(LONGLONG* target, const GUID* target_format, LONGLONG source,
                                     const GUID* source_format) override;
    HRESULT WINAPI SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG* stop, DWORD stop_flags) override;
    HRESULT WINAPI GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT WINAPI GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT WINAPI SetRate(double rate) override;
    HRESULT WINAPI GetRate(double* rate) override;
    HRESULT WINAPI GetPreroll(LONGLONG* preroll) override;

private:
    // A position or time of the graph, written to `out`.
    HRESULT get_time(const char* name, LONGLONG* out, LONGLONG (*time)(const MediaGraphData&, std::uint64_t now),
                     const void* caller);
};

class BasicAudio final : public DispatchPart<IBasicAudio> {
public:
    explicit BasicAudio(FilterGraph& graph) : DispatchPart(graph, audio) {}
    HRESULT WINAPI put_Volume(LONG volume) override;
    HRESULT WINAPI get_Volume(LONG* volume) override;
    HRESULT WINAPI put_Balance(LONG balance) override;
    HRESULT WINAPI get_Balance(LONG* balance) override;

private:
    HRESULT put(const char* name, LONG value, LONG least, LONG most, std::int32_t MediaGraphRecord::*field,
                const void* caller);
    HRESULT get(const char* name, LONG* value, std::int32_t MediaGraphRecord::*field, const void* caller);
};

// No video renderer: every method is recorded and refused.
class VideoWindow final : public DispatchPart<IVideoWindow> {
public:
    explicit VideoWindow(FilterGraph& graph) : DispatchPart(graph, video) {}
    HRESULT WINAPI put_Caption(BSTR caption) override;
    HRESULT WINAPI get_Caption(BSTR* caption) override;
    HRESULT WINAPI put_WindowStyle(LONG style) override;
    HRESULT WINAPI get_WindowStyle(LONG* style) override;
    HRESULT WINAPI put_WindowStyleEx(LONG style) override;
    HRESULT WINAPI get_WindowStyleEx(LONG* style) override;
    HRESULT WINAPI put_AutoShow(LONG auto_show) override;
    HRESULT WINAPI get_AutoShow(LONG* auto_show) override;
    HRESULT WINAPI put_WindowState(LONG state) override;
    HRESULT WINAPI get_WindowState(LONG* state) override;
    HRESULT WINAPI put_BackgroundPalette(LONG background_palette) override;
    HRESULT WINAPI get_BackgroundPalette(LONG* background_palette) override;
    HRESULT WINAPI put_Visible(LONG visible) override;
    HRESULT WINAPI get_Visible(LONG* visible) override;
    HRESULT WINAPI put_Left(LONG left) override;
    HRESULT WINAPI get_Left(LONG* left) override;
    HRESULT WINAPI put_Width(LONG width) override;
    HRESULT WINAPI get_Width(LONG* width) override;
    HRESULT WINAPI put_Top(LONG top) override;
    HRESULT WINAPI get_Top(LONG* top) override;
    HRESULT WINAPI put_Height(LONG height) override;
    HRESULT WINAPI get_Height(LONG* height) override;
    HRESULT WINAPI put_Owner(OAHWND owner) override;
    HRESULT WINAPI get_Owner(OAHWND* owner) override;
    HRESULT WINAPI put_MessageDrain(OAHWND drain) override;
    HRESULT WINAPI get_MessageDrain(OAHWND* drain) override;
    HRESULT WINAPI get_BorderColor(LONG* color) override;
    HRESULT WINAPI put_BorderColor(LONG color) override;
    HRESULT WINAPI get_FullScreenMode(LONG* full_screen) override;
    HRESULT WINAPI put_FullScreenMode(LONG full_screen) override;
    HRESULT WINAPI SetWindowForeground(LONG focus) override;
    HRESULT WINAPI NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wparam, LONG_PTR lparam) override;
    HRESULT WINAPI SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT WINAPI GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT WINAPI GetMinIdealImageSize(LONG* width, LONG* height) override;
    HRESULT WINAPI GetMaxIdealImageSize(LONG* width, LONG* height) override;
    HRESULT WINAPI GetRestorePosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT WINAPI HideCursor(LONG hide) override;
    HRESULT WINAPI IsCursorHidden(LONG* hidden) override;

private:
    HRESULT refuse(const char* name, std::initializer_list<Arg> arguments, const void* caller);
};

class FilterGraph {
public:
    explicit FilterGraph(std::shared_ptr<MediaGraphData> data) : data_(std::move(data)) {}
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    MediaGraphData& data() { return *data_; }
    const std::shared_ptr<MediaGraphData>& shared_data() const { return data_; }
    // The part that has the interface, as that interface; null for an
    // interface the graph does not have.
    void* find(REFIID interface_id, Facet* facet);
    // One reference more, or one less, through a part; the object's count
    // after it. The last release ends the object. Called without holding
    // the machine.
    ULONG add_reference(Facet facet);
    ULONG release(Facet facet);
    // Renders a file into the graph (IGraphBuilder::RenderFile and
    // IMediaControl::RenderFile); the call's result.
    HRESULT render_file(Call& call, LPCWSTR file);

private:
    std::shared_ptr<MediaGraphData> data_;
    GraphBuilder builder_{*this};
    MediaControl control_{*this};
    MediaEvents events_{*this};
    MediaSeeking seeking_{*this};
    BasicAudio audio_{*this};
    VideoWindow video_{*this};
};

template <class Interface>
MediaGraphData& Part<Interface>::data() const {
    return graph_.data();
}

template <class Interface>
void Part<Interface>::watch_play() const {
    QuartzLock quartz;
    quartz->media.watch(graph_.shared_data());
}

extern template class Part<IGraphBuilder>;
extern template class Part<IMediaControl>;
extern template class Part<IMediaEventEx>;
extern template class Part<IBasicAudio>;
extern template class Part<IVideoWindow>;
extern template class Part<IMediaSeeking>;
extern template class DispatchPart<IMediaControl>;
extern template class DispatchPart<IMediaEventEx>;
extern template class DispatchPart<IBasicAudio>;
extern template class DispatchPart<IVideoWindow>;

}  // namespace winsim::filter_graph
