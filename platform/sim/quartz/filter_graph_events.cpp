// IMediaEventEx of the filter graph: the queue of events the graph's
// filters sent (EC_COMPLETE when play reaches its stop position, and what
// the control plane queues), taken one at a time, and the window told of
// each one. Nothing waits: the machine's clock moves only between the
// module's calls, so a time-out passes at once.
#include "platform/sim/machine/machine_state.h"
#include "platform/sim/quartz/filter_graph.h"

namespace winsim::filter_graph {

// The graph has no kernel event objects to give.
HRESULT WINAPI MediaEvents::GetEventHandle(OAEVENT* event) {
    Call call(method("GetEventHandle").c_str(), {arg::handle(this)}, Errors::own);
    if (event != nullptr) *event = 0;
    if (call.injected()) return failed(call, planned_hresult(call));
    return failed(call, E_NOTIMPL);
}

HRESULT WINAPI MediaEvents::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout_ms) {
    Call call(method("GetEvent").c_str(), {arg::handle(this), arg::number(timeout_ms)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (code == nullptr || param1 == nullptr || param2 == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    MediaGraphRecord& record = data().record;
    if (record.events.empty()) {
        *code = 0;
        *param1 = *param2 = 0;
        // No event came within the time-out.
        return failed(call, E_ABORT);
    }
    const MediaEventRecord event = record.events.front();
    record.events.erase(record.events.begin());
    ++record.events_taken;
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(event.code), arg::number(event.param1),
                               arg::number(event.param2)});
}

// The end of play as a running graph reaches it; a stopped or paused graph
// never completes.
HRESULT WINAPI MediaEvents::WaitForCompletion(LONG timeout_ms, LONG* code) {
    Call call(method("WaitForCompletion").c_str(), {arg::handle(this), arg::number(timeout_ms)}, Errors::own);
    if (code != nullptr) *code = 0;
    if (call.injected()) return failed(call, planned_hresult(call));
    if (code == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    const MediaGraphData& graph = data();
    if (graph.record.state != MediaGraphState::running) return failed(call, VFW_E_WRONG_STATE);
    if (!graph.at_stop) return failed(call, E_ABORT);
    *code = EC_COMPLETE;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(EC_COMPLETE)});
}

// The graph sends one EC_COMPLETE for all its files, as default handling
// does; turning it off or on changes nothing the machine plays.
HRESULT MediaEvents::default_handling(const char* name, LONG code, const void* caller) {
    Call call(method(name).c_str(), {arg::handle(this), arg::number(code)}, Errors::own, caller);
    if (call.injected()) return failed(call, planned_hresult(call));
    return succeeded(call);
}

HRESULT WINAPI MediaEvents::CancelDefaultHandling(LONG code) {
    return default_handling("CancelDefaultHandling", code, __builtin_return_address(0));
}

HRESULT WINAPI MediaEvents::RestoreDefaultHandling(LONG code) {
    return default_handling("RestoreDefaultHandling", code, __builtin_return_address(0));
}

HRESULT WINAPI MediaEvents::FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) {
    Call call(method("FreeEventParams").c_str(),
              {arg::handle(this), arg::number(code), arg::number(param1), arg::number(param2)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    MachineLock machine;
    ++data().record.events_freed;
    return succeeded(call);
}

HRESULT WINAPI MediaEvents::SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance_data) {
    Call call(method("SetNotifyWindow").c_str(),
              {arg::handle(this), arg::handle(static_cast<std::uintptr_t>(window)),
               arg::hex(static_cast<std::uint32_t>(message)), arg::number(instance_data)},
              Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    MachineLock machine;
    MediaGraphRecord& record = data().record;
    record.notify_window = static_cast<std::uintptr_t>(window);
    record.notify_message = message;
    record.notify_data = instance_data;
    return succeeded(call);
}

HRESULT WINAPI MediaEvents::SetNotifyFlags(LONG no_notify_flags) {
    Call call(method("SetNotifyFlags").c_str(),
              {arg::handle(this), arg::hex(static_cast<std::uint32_t>(no_notify_flags))}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (no_notify_flags != 0 && no_notify_flags != AM_MEDIAEVENT_NONOTIFY) return failed(call, E_INVALIDARG);
    MachineLock machine;
    data().record.notify_flags = no_notify_flags;
    return succeeded(call);
}

HRESULT WINAPI MediaEvents::GetNotifyFlags(LONG* no_notify_flags) {
    Call call(method("GetNotifyFlags").c_str(), {arg::handle(this)}, Errors::own);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (no_notify_flags == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    *no_notify_flags = data().record.notify_flags;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::hex(static_cast<std::uint32_t>(*no_notify_flags))});
}

}  // namespace winsim::filter_graph
