// The filter graph manager object: its parts' identity and references, the
// automation parts' IDispatch, IGraphBuilder (RenderFile on the simulated
// drives) and IMediaControl (run, pause and stop on the machine clock).
#include "platform/sim/quartz/filter_graph.h"

#include <optional>

#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/machine_state.h"
#include "platform/sim/ole32/com_classes.h"
#include "platform/sim/quartz/media_files.h"
#include "platform/sim/quartz/quartz_state.h"

extern "C" {
const CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaEvent = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaEventEx = {0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
const IID IID_IBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IVideoWindow = {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID TIME_FORMAT_NONE = {0x00000000, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const GUID TIME_FORMAT_MEDIA_TIME = {0x7B785574, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
}

namespace winsim::filter_graph {

const char* const facet_names[facet_count] = {"IGraphBuilder", "IMediaControl", "IMediaEventEx",
                                              "IMediaSeeking", "IBasicAudio",   "IVideoWindow"};

namespace {

// The part of the graph that has an interface. IDispatch is the first
// automation part's.
std::optional<Facet> facet_of(REFIID interface_id) {
    if (interface_id == IID_IUnknown || interface_id == IID_IFilterGraph || interface_id == IID_IGraphBuilder)
        return builder;
    if (interface_id == IID_IMediaControl || interface_id == IID_IDispatch) return control;
    if (interface_id == IID_IMediaEventEx || interface_id == IID_IMediaEvent) return events;
    if (interface_id == IID_IMediaSeeking) return seeking;
    if (interface_id == IID_IBasicAudio) return audio;
    if (interface_id == IID_IVideoWindow) return video;
    return std::nullopt;
}

// Windows paths are at most 32767 characters; a longer text is not read.
constexpr std::size_t longest_path = 32767;

std::string utf8_of(LPCWSTR text) {
    std::string out;
    for (std::size_t i = 0; i < longest_path && text[i] != 0; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < longest_path && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        append_utf8(out, c);
    }
    return out;
}

}  // namespace

// -- the object

void* FilterGraph::find(REFIID interface_id, Facet* facet) {
    const std::optional<Facet> found = facet_of(interface_id);
    if (!found) return nullptr;
    *facet = *found;
    switch (*found) {
        case builder: return static_cast<IGraphBuilder*>(&builder_);
        case control: return static_cast<IMediaControl*>(&control_);
        case events: return static_cast<IMediaEventEx*>(&events_);
        case seeking: return static_cast<IMediaSeeking*>(&seeking_);
        case audio: return static_cast<IBasicAudio*>(&audio_);
        case video: return static_cast<IVideoWindow*>(&video_);
    }
    return nullptr;
}

ULONG FilterGraph::add_reference(Facet facet) {
    MachineLock machine;
    ++data_->record.interfaces[facet].references;
    return ++data_->record.references;
}

ULONG FilterGraph::release(Facet facet) {
    ULONG left = 0;
    {
        MachineLock machine;
        MediaGraphRecord& record = data_->record;
        --record.interfaces[facet].references;
        left = --record.references;
        // A graph that ends stops playing.
        if (left == 0) data_->change_state(MediaGraphState::stopped, machine->clock_ns);
    }
    if (left == 0) {
        QuartzLock quartz;
        quartz->media.forget_released();
    }
    if (left == 0) delete this;
    return left;
}

HRESULT FilterGraph::render_file(Call& call, LPCWSTR file) {
    if (file == nullptr) return failed(call, E_POINTER);
    const std::string path = utf8_of(file);
    ResolvedPath resolved;
    {
        MachineLock machine;
        resolved = machine->drives.resolve(path);
    }
    if (!resolved.ok) return failed(call, HRESULT_FROM_WIN32(resolved.error));
    const RecognisedMedia media = recognise_media(resolved);
    if (FAILED(media.result)) return failed(call, media.result);
    QuartzLock machine;
    const std::uint64_t duration = media.duration_ns ? *media.duration_ns : machine->media.duration(media.kind);
    data_->add_file({path, media.kind, duration});
    return call.returns(S_OK, {hresult_arg(S_OK), arg::literal(media_kind_name(media.kind)),
                               arg::literal(std::to_string(reference_time(duration)))});
}

// -- IUnknown and IDispatch of every part

template <class Interface>
HRESULT WINAPI Part<Interface>::QueryInterface(REFIID interface_id, void** object) {
    Call call(method("QueryInterface").c_str(), {arg::handle(this), guid_arg(interface_id)}, Errors::own);
    if (object != nullptr) *object = nullptr;
    if (call.injected()) return failed(call, planned_hresult(call));
    if (object == nullptr) return failed(call, E_POINTER);
    Facet facet = builder;
    void* found = graph_.find(interface_id, &facet);
    if (found == nullptr) return failed(call, E_NOINTERFACE);
    graph_.add_reference(facet);
    *object = found;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::handle(found)});
}

template <class Interface>
ULONG WINAPI Part<Interface>::AddRef() {
    Call call(method("AddRef").c_str(), {arg::handle(this)}, Errors::none);
    return call.returns(graph_.add_reference(facet_));
}

template <class Interface>
ULONG WINAPI Part<Interface>::Release() {
    Call call(method("Release").c_str(), {arg::handle(this)}, Errors::none);
    // The object may end here: nothing of it is used after.
    return call.returns(graph_.release(facet_));
}

template <class Interface>
HRESULT WINAPI DispatchPart<Interface>::GetTypeInfoCount(UINT* count) {
    Call call(this->method("GetTypeInfoCount").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (count == nullptr) return failed(call, E_POINTER);
    *count = 0;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(0)});
}

template <class Interface>
HRESULT WINAPI DispatchPart<Interface>::GetTypeInfo(UINT index, LCID locale, ITypeInfo** type_info) {
    Call call(this->method("GetTypeInfo").c_str(), {arg::handle(this), arg::number(index), arg::hex(locale)},
              Errors::own);
    if (type_info != nullptr) *type_info = nullptr;
    if (call.injected()) return failed(call, planned_hresult(call));
    return failed(call, DISP_E_BADINDEX);
}

template <class Interface>
HRESULT WINAPI DispatchPart<Interface>::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale,
                                                      DISPID* identifiers) {
    Call call(this->method("GetIDsOfNames").c_str(),
              {arg::handle(this), arg::wide(names != nullptr && count > 0 ? names[0] : nullptr, longest_path),
               arg::number(count), arg::hex(locale)},
              Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (names == nullptr || identifiers == nullptr) return failed(call, E_POINTER);
    for (UINT i = 0; i < count; ++i) identifiers[i] = -1;  // DISPID_UNKNOWN
    return failed(call, DISP_E_UNKNOWNNAME);
}

template <class Interface>
HRESULT WINAPI DispatchPart<Interface>::Invoke(DISPID member, REFIID, LCID locale, WORD flags, DISPPARAMS*,
                                               VARIANT*, EXCEPINFO*, UINT*) {
    Call call(this->method("Invoke").c_str(),
              {arg::handle(this), arg::number(member), arg::hex(locale), arg::hex(flags)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    return failed(call, DISP_E_MEMBERNOTFOUND);
}

template class Part<IGraphBuilder>;
template class Part<IMediaSeeking>;
template class Part<IMediaControl>;
template class Part<IMediaEventEx>;
template class Part<IBasicAudio>;
template class Part<IVideoWindow>;
template class DispatchPart<IMediaControl>;
template class DispatchPart<IMediaEventEx>;
template class DispatchPart<IBasicAudio>;
template class DispatchPart<IVideoWindow>;

// -- IGraphBuilder

HRESULT GraphBuilder::not_simulated(const char* name, std::initializer_list<Arg> arguments, const void* caller) {
    Call call(method(name).c_str(), arguments, Errors::own, caller);
    if (call.injected()) return failed(call, planned_hresult(call));
    return failed(call, E_NOTIMPL);
}

HRESULT WINAPI GraphBuilder::AddFilter(IBaseFilter* filter, LPCWSTR name) {
    return not_simulated("AddFilter", {arg::handle(this), arg::handle(filter), arg::wide(name, longest_path)},
                         __builtin_return_address(0));
}

HRESULT WINAPI GraphBuilder::RemoveFilter(IBaseFilter* filter) {
    return not_simulated("RemoveFilter", {arg::handle(this), arg::handle(filter)}, __builtin_return_address(0));
}

HRESULT WINAPI GraphBuilder::EnumFilters(IEnumFilters** filters) {
    if (filters != nullptr) *filters = nullptr;
    return not_simulated("EnumFilters", {arg::handle(this)}, __builtin_return_address(0));
}

// The graph holds no filter objects, so none is found by name.
HRESULT WINAPI GraphBuilder::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
    Call call(method("FindFilterByName").c_str(), {arg::handle(this), arg::wide(name, longest_path)}, Errors::own);
    if (filter != nullptr) *filter = nullptr;
    if (call.injected()) return failed(call, planned_hresult(call));
    if (name == nullptr || filter == nullptr) return failed(call, E_POINTER);
    return failed(call, VFW_E_NOT_FOUND);
}

HRESULT WINAPI GraphBuilder::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE*) {
    return not_simulated("ConnectDirect", {arg::handle(this), arg::handle(output), arg::handle(input)},
                         __builtin_return_address(0));
}

HRESULT WINAPI GraphBuilder::Reconnect(IPin* pin) {
    return not_simulated("Reconnect", {arg::handle(this), arg::handle(pin)}, __builtin_return_address(0));
}

HRESULT WINAPI GraphBuilder::Disconnect(IPin* pin) {
    return not_simulated("Disconnect", {arg::handle(this), arg::handle(pin)}, __builtin_return_address(0));
}

HRESULT WINAPI GraphBuilder::SetDefaultSyncSource() {
    Call call(method("SetDefaultSyncSource").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    return succeeded(call);
}

HRESULT WINAPI GraphBuilder::Connect(IPin* output, IPin* input) {
    return not_simulated("Connect", {arg::handle(this), arg::handle(output), arg::handle(input)},
                         __builtin_return_address(0));
}

HRESULT WINAPI GraphBuilder::Render(IPin* output) {
    return not_simulated("Render", {arg::handle(this), arg::handle(output)}, __builtin_return_address(0));
}

HRESULT WINAPI GraphBuilder::RenderFile(LPCWSTR file, LPCWSTR play_list) {
    Call call(method("RenderFile").c_str(),
              {arg::handle(this), arg::wide(file, longest_path), arg::wide(play_list, longest_path)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    return graph_.render_file(call, file);
}

HRESULT WINAPI GraphBuilder::AddSourceFilter(LPCWSTR file, LPCWSTR filter_name, IBaseFilter** filter) {
    if (filter != nullptr) *filter = nullptr;
    return not_simulated("AddSourceFilter",
                         {arg::handle(this), arg::wide(file, longest_path), arg::wide(filter_name, longest_path)},
                         __builtin_return_address(0));
}

HRESULT WINAPI GraphBuilder::SetLogFile(DWORD_PTR file) {
    Call call(method("SetLogFile").c_str(), {arg::handle(this), arg::hex(file)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    return succeeded(call);
}

HRESULT WINAPI GraphBuilder::Abort() {
    Call call(method("Abort").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    return succeeded(call);
}

HRESULT WINAPI GraphBuilder::ShouldOperationContinue() {
    Call call(method("ShouldOperationContinue").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    return succeeded(call);
}

// -- IMediaControl

HRESULT MediaControl::change_state(const char* name, MediaGraphState state, unsigned MediaGraphRecord::*count,
                                   const void* caller) {
    Call call(method(name).c_str(), {arg::handle(this)}, Errors::own, caller);
    if (call.injected()) return failed(call, planned_hresult(call));
    MachineLock machine;
    data().change_state(state, machine->clock_ns);
    ++(data().record.*count);
    if (state == MediaGraphState::running) watch_play();
    return succeeded(call);
}

HRESULT WINAPI MediaControl::Run() {
    return change_state("Run", MediaGraphState::running, &MediaGraphRecord::runs, __builtin_return_address(0));
}

HRESULT WINAPI MediaControl::Pause() {
    return change_state("Pause", MediaGraphState::paused, &MediaGraphRecord::pauses, __builtin_return_address(0));
}

// Stopping keeps the position: a later Run goes on from it.
HRESULT WINAPI MediaControl::Stop() {
    return change_state("Stop", MediaGraphState::stopped, &MediaGraphRecord::stops, __builtin_return_address(0));
}

HRESULT WINAPI MediaControl::StopWhenReady() {
    return change_state("StopWhenReady", MediaGraphState::stopped, &MediaGraphRecord::stops,
                        __builtin_return_address(0));
}

HRESULT WINAPI MediaControl::GetState(LONG timeout_ms, OAFilterState* state) {
    Call call(method("GetState").c_str(), {arg::handle(this), arg::number(timeout_ms)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (state == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    switch (data().record.state) {
        case MediaGraphState::stopped: *state = State_Stopped; break;
        case MediaGraphState::paused: *state = State_Paused; break;
        case MediaGraphState::running: *state = State_Running; break;
    }
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(*state)});
}

HRESULT WINAPI MediaControl::RenderFile(BSTR file) {
    Call call(method("RenderFile").c_str(), {arg::handle(this), arg::wide(file, longest_path)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    return graph_.render_file(call, file);
}

HRESULT WINAPI MediaControl::AddSourceFilter(BSTR file, IDispatch** filter) {
    Call call(method("AddSourceFilter").c_str(), {arg::handle(this), arg::wide(file, longest_path)}, Errors::own);
    if (filter != nullptr) *filter = nullptr;
    if (call.injected()) return failed(call, planned_hresult(call));
    return failed(call, E_NOTIMPL);
}

HRESULT WINAPI MediaControl::get_FilterCollection(IDispatch** filters) {
    Call call(method("get_FilterCollection").c_str(), {arg::handle(this)}, Errors::own);
    if (filters != nullptr) *filters = nullptr;
    if (call.injected()) return failed(call, planned_hresult(call));
    return failed(call, E_NOTIMPL);
}

HRESULT WINAPI MediaControl::get_RegFilterCollection(IDispatch** filters) {
    Call call(method("get_RegFilterCollection").c_str(), {arg::handle(this)}, Errors::own);
    if (filters != nullptr) *filters = nullptr;
    if (call.injected()) return failed(call, planned_hresult(call));
    return failed(call, E_NOTIMPL);
}

}  // namespace winsim::filter_graph

namespace winsim {

HRESULT make_filter_graph(REFIID interface_id, void** object) {
    using namespace filter_graph;
    if (!facet_of(interface_id)) return E_NOINTERFACE;
    std::shared_ptr<MediaGraphData> data;
    {
        QuartzLock machine;
        data = machine->media.add();
        for (const char* name : facet_names) data->record.interfaces.push_back({name, 0});
    }
    auto* graph = new FilterGraph(std::move(data));
    Facet facet = builder;
    *object = graph->find(interface_id, &facet);
    graph->add_reference(facet);
    return S_OK;
}

}  // namespace winsim
