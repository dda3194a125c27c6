// IMediaSeeking of the filter graph: the duration of what it renders, the
// current position on the machine clock and the stop position, in media
// time (100-nanosecond units), the only time format it has. A graph with
// nothing rendered has nothing that seeks: every method gives E_NOTIMPL.
#include <cmath>

#include "platform/sim/machine/machine_state.h"
#include "platform/sim/quartz/filter_graph.h"

namespace winsim::filter_graph {
namespace {

constexpr DWORD capabilities_of_files = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                                        AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetCurrentPos |
                                        AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

bool nothing_seeks(const MediaGraphData& graph) { return graph.record.files.empty(); }

bool media_time(const GUID* format) { return format != nullptr && *format == TIME_FORMAT_MEDIA_TIME; }

Arg guid_pointer_arg(const GUID* format) { return format != nullptr ? guid_arg(*format) : arg::literal("NULL"); }

// The position a SetPositions flag asks for, from `value` and the position
// it is relative to; false when it is outside 0 to `most`.
bool positioned(DWORD flags, LONGLONG value, LONGLONG relative_to, LONGLONG most, LONGLONG* result) {
    LONGLONG position = value;
    if ((flags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_AbsolutePositioning &&
        __builtin_add_overflow(relative_to, value, &position))
        return false;
    if (position < 0 || position > most) return false;
    *result = position;
    return true;
}

}  // namespace

HRESULT WINAPI MediaSeeking::GetCapabilities(DWORD* capabilities) {
    Call call(method("GetCapabilities").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (capabilities == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    *capabilities = capabilities_of_files;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::hex(*capabilities)});
}

// S_OK when the graph has all the capabilities asked about, S_FALSE when it
// has some (those are left), E_FAIL when it has none.
HRESULT WINAPI MediaSeeking::CheckCapabilities(DWORD* capabilities) {
    Call call(method("CheckCapabilities").c_str(),
              {arg::handle(this), capabilities != nullptr ? arg::hex(*capabilities) : arg::literal("NULL")},
              Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (capabilities == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    const DWORD asked = *capabilities;
    *capabilities = asked & capabilities_of_files;
    if (*capabilities == 0 && asked != 0) return failed(call, E_FAIL);
    const HRESULT result = *capabilities == asked ? S_OK : S_FALSE;
    return call.returns(result, {hresult_arg(result), arg::hex(*capabilities)});
}

HRESULT WINAPI MediaSeeking::IsFormatSupported(const GUID* format) {
    Call call(method("IsFormatSupported").c_str(), {arg::handle(this), guid_pointer_arg(format)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (format == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    return succeeded(call, media_time(format) ? S_OK : S_FALSE);
}

HRESULT WINAPI MediaSeeking::QueryPreferredFormat(GUID* format) {
    Call call(method("QueryPreferredFormat").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (format == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    *format = TIME_FORMAT_MEDIA_TIME;
    return call.returns(S_OK, {hresult_arg(S_OK), guid_arg(*format)});
}

HRESULT WINAPI MediaSeeking::GetTimeFormat(GUID* format) {
    Call call(method("GetTimeFormat").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (format == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    *format = TIME_FORMAT_MEDIA_TIME;
    return call.returns(S_OK, {hresult_arg(S_OK), guid_arg(*format)});
}

HRESULT WINAPI MediaSeeking::IsUsingTimeFormat(const GUID* format) {
    Call call(method("IsUsingTimeFormat").c_str(), {arg::handle(this), guid_pointer_arg(format)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (format == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    return succeeded(call, media_time(format) ? S_OK : S_FALSE);
}

HRESULT WINAPI MediaSeeking::SetTimeFormat(const GUID* format) {
    Call call(method("SetTimeFormat").c_str(), {arg::handle(this), guid_pointer_arg(format)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (format == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    return media_time(format) ? succeeded(call) : failed(call, E_INVALIDARG);
}

HRESULT MediaSeeking::get_time(const char* name, LONGLONG* out,
                               LONGLONG (*time)(const MediaGraphData&, std::uint64_t now), const void* caller) {
    Call call(method(name).c_str(), {arg::handle(this)}, Errors::own, caller);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (out == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    *out = time(data(), machine->clock_ns);
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(*out)});
}

HRESULT WINAPI MediaSeeking::GetDuration(LONGLONG* duration) {
    return get_time("GetDuration", duration,
                    [](const MediaGraphData& graph, std::uint64_t) { return reference_time(graph.record.duration_ns); },
                    __builtin_return_address(0));
}

HRESULT WINAPI MediaSeeking::GetStopPosition(LONGLONG* stop) {
    return get_time("GetStopPosition", stop,
                    [](const MediaGraphData& graph, std::uint64_t) { return reference_time(graph.record.stop_ns); },
                    __builtin_return_address(0));
}

HRESULT WINAPI MediaSeeking::GetCurrentPosition(LONGLONG* current) {
    return get_time("GetCurrentPosition", current,
                    [](const MediaGraphData& graph, std::uint64_t now) { return reference_time(graph.position(now)); },
                    __builtin_return_address(0));
}

HRESULT WINAPI MediaSeeking::ConvertTimeFormat(LONGLONG* target, const GUID* target_format, LONGLONG source,
                                               const GUID* source_format) {
    Call call(method("ConvertTimeFormat").c_str(),
              {arg::handle(this), guid_pointer_arg(target_format), arg::number(source),
               guid_pointer_arg(source_format)},
              Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (target == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    // A null format is the one in use, media time.
    if ((target_format != nullptr && !media_time(target_format)) ||
        (source_format != nullptr && !media_time(source_format)))
        return failed(call, E_INVALIDARG);
    *target = source;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(*target)});
}

// Positions outside the media (below 0, past the duration) are refused;
// the current position is absolute or relative to where play is, the stop
// position absolute, relative to the stop position or (incremental) to the
// new current position. Moving the current position plays from there,
// also in a running graph, and its stop position is reached anew.
HRESULT WINAPI MediaSeeking::SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG* stop, DWORD stop_flags) {
    Call call(method("SetPositions").c_str(),
              {arg::handle(this), current != nullptr ? arg::number(*current) : arg::literal("NULL"),
               arg::hex(current_flags), stop != nullptr ? arg::number(*stop) : arg::literal("NULL"),
               arg::hex(stop_flags)},
              Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    const DWORD current_kind = current_flags & AM_SEEKING_PositioningBitsMask;
    const DWORD stop_kind = stop_flags & AM_SEEKING_PositioningBitsMask;
    if ((current_kind != AM_SEEKING_NoPositioning && current == nullptr) ||
        (stop_kind != AM_SEEKING_NoPositioning && stop == nullptr))
        return failed(call, E_POINTER);
    if (current_kind == AM_SEEKING_IncrementalPositioning) return failed(call, E_INVALIDARG);

    MachineLock machine;
    MediaGraphData& graph = data();
    if (nothing_seeks(graph)) return failed(call, E_NOTIMPL);
    const std::uint64_t now = machine->clock_ns;
    const LONGLONG duration = reference_time(graph.record.duration_ns);
    LONGLONG new_current = reference_time(graph.position(now));
    LONGLONG new_stop = reference_time(graph.record.stop_ns);
    if (current_kind != AM_SEEKING_NoPositioning &&
        !positioned(current_kind, *current, new_current, duration, &new_current))
        return failed(call, E_INVALIDARG);
    if (stop_kind != AM_SEEKING_NoPositioning &&
        !positioned(stop_kind, *stop, stop_kind == AM_SEEKING_IncrementalPositioning ? new_current : new_stop,
                    duration, &new_stop))
        return failed(call, E_INVALIDARG);

    if (stop_kind != AM_SEEKING_NoPositioning) {
        // Play goes on from where it is towards the new stop position.
        graph.seek(graph.position(now), now);
        graph.record.stop_ns = static_cast<std::uint64_t>(new_stop) * 100;
        graph.stop_set = true;
    }
    if (current_kind != AM_SEEKING_NoPositioning) graph.seek(static_cast<std::uint64_t>(new_current) * 100, now);
    if (current_kind != AM_SEEKING_NoPositioning || stop_kind != AM_SEEKING_NoPositioning) {
        ++graph.record.seeks;
        if (graph.record.state == MediaGraphState::running) watch_play();
    }
    if ((current_flags & AM_SEEKING_ReturnTime) != 0 && current != nullptr) *current = new_current;
    if ((stop_flags & AM_SEEKING_ReturnTime) != 0 && stop != nullptr) *stop = new_stop;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(new_current), arg::number(new_stop)});
}

HRESULT WINAPI MediaSeeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
    Call call(method("GetPositions").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (current == nullptr && stop == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    const MediaGraphData& graph = data();
    if (nothing_seeks(graph)) return failed(call, E_NOTIMPL);
    const LONGLONG at = reference_time(graph.position(machine->clock_ns));
    const LONGLONG until = reference_time(graph.record.stop_ns);
    if (current != nullptr) *current = at;
    if (stop != nullptr) *stop = until;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(at), arg::number(until)});
}

// The whole file is there to seek in.
HRESULT WINAPI MediaSeeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    Call call(method("GetAvailable").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (earliest == nullptr && latest == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    const LONGLONG duration = reference_time(data().record.duration_ns);
    if (earliest != nullptr) *earliest = 0;
    if (latest != nullptr) *latest = duration;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(0), arg::number(duration)});
}

// The simulated graph plays at the files' own rate only.
HRESULT WINAPI MediaSeeking::SetRate(double rate) {
    Call call(method("SetRate").c_str(), {arg::handle(this), arg::literal(std::to_string(rate))}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    if (!(rate > 0) || !std::isfinite(rate)) return failed(call, E_INVALIDARG);
    return rate == 1.0 ? succeeded(call) : failed(call, E_NOTIMPL);
}

HRESULT WINAPI MediaSeeking::GetRate(double* rate) {
    Call call(method("GetRate").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (rate == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    if (nothing_seeks(data())) return failed(call, E_NOTIMPL);
    *rate = 1.0;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::literal("1")});
}

HRESULT WINAPI MediaSeeking::GetPreroll(LONGLONG* preroll) {
    return get_time("GetPreroll", preroll, [](const MediaGraphData&, std::uint64_t) { return LONGLONG{0}; },
                    __builtin_return_address(0));
}

}  // namespace winsim::filter_graph
