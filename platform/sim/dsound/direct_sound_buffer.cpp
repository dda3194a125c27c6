// A DirectSound secondary buffer: its bytes, format, volume, pan and
// frequency, and its plays on the machine clock, kept in the record the
// machine lists (sound_objects.h). Lock gives the part of the bytes asked
// for, in two parts where it runs past the end; a static buffer locked from
// 0 for its size is one part.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/sim/dsound/dsound_state.h"
#include "platform/sim/dsound/sound_objects.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine_state.h"
#include "platform/sim/ole32/com_calls.h"

namespace winsim {
namespace {

class SoundBuffer final : public IDirectSoundBuffer {
public:
    explicit SoundBuffer(std::shared_ptr<SoundBufferState> state) : state_(std::move(state)) {}

    HRESULT WINAPI QueryInterface(REFIID interface_id, void** object) override {
        Call call("IDirectSoundBuffer::QueryInterface", {arg::handle(this), guid_arg(interface_id)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (object == nullptr) return failed(call, E_POINTER);
        if (interface_id != IID_IUnknown && interface_id != IID_IDirectSoundBuffer) {
            *object = nullptr;
            return failed(call, E_NOINTERFACE);
        }
        {
            MachineLock machine;
            ++state_->record.references;
        }
        *object = static_cast<IDirectSoundBuffer*>(this);
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::handle(*object)});
    }

    ULONG WINAPI AddRef() override {
        Call call("IDirectSoundBuffer::AddRef", {arg::handle(this)}, Errors::none);
        MachineLock machine;
        return call.returns(static_cast<ULONG>(++state_->record.references));
    }

    ULONG WINAPI Release() override {
        Call call("IDirectSoundBuffer::Release", {arg::handle(this)}, Errors::none);
        unsigned left = 0;
        {
            MachineLock machine;
            left = --state_->record.references;
            // A buffer that ends stops playing.
            if (left == 0) state_->record.playing = false;
        }
        if (left == 0) delete this;
        return call.returns(static_cast<ULONG>(left));
    }

    HRESULT WINAPI GetCaps(LPDSBCAPS caps) override {
        Call call("IDirectSoundBuffer::GetCaps", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS)) return failed(call, DSERR_INVALIDPARAM);
        MachineLock machine;
        caps->dwFlags = state_->record.flags | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = static_cast<DWORD>(state_->record.data.size());
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI GetCurrentPosition(LPDWORD play_cursor, LPDWORD write_cursor) override {
        Call call("IDirectSoundBuffer::GetCurrentPosition", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (play_cursor == nullptr && write_cursor == nullptr) return failed(call, DSERR_INVALIDPARAM);
        MachineLock machine;
        const DWORD cursor = state_->cursor(machine->clock_ns);
        if (play_cursor != nullptr) *play_cursor = cursor;
        if (write_cursor != nullptr) *write_cursor = cursor;
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::number(cursor)});
    }

    HRESULT WINAPI GetFormat(LPWAVEFORMATEX format, DWORD size_allocated, LPDWORD size_written) override {
        Call call("IDirectSoundBuffer::GetFormat", {arg::handle(this), arg::number(size_allocated)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (format == nullptr && size_written == nullptr) return failed(call, DSERR_INVALIDPARAM);
        if (size_written != nullptr) *size_written = sizeof(WAVEFORMATEX);
        if (format != nullptr) {
            if (size_allocated < sizeof(WAVEFORMATEX)) return failed(call, DSERR_INVALIDPARAM);
            MachineLock machine;
            const SoundBufferRecord& record = state_->record;
            *format = WAVEFORMATEX{record.format_tag,         record.channels,    record.samples_per_second,
                                   record.bytes_per_second,   record.block_align, record.bits_per_sample, 0};
        }
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI GetVolume(LPLONG volume) override {
        return get_control("IDirectSoundBuffer::GetVolume", DSBCAPS_CTRLVOLUME, volume, &SoundBufferRecord::volume,
                           __builtin_return_address(0));
    }

    HRESULT WINAPI GetPan(LPLONG pan) override {
        return get_control("IDirectSoundBuffer::GetPan", DSBCAPS_CTRLPAN, pan, &SoundBufferRecord::pan,
                           __builtin_return_address(0));
    }

    HRESULT WINAPI GetFrequency(LPDWORD frequency) override {
        Call call("IDirectSoundBuffer::GetFrequency", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (frequency == nullptr) return failed(call, DSERR_INVALIDPARAM);
        MachineLock machine;
        if ((state_->record.flags & DSBCAPS_CTRLFREQUENCY) == 0) return failed(call, DSERR_CONTROLUNAVAIL);
        *frequency = state_->record.frequency;
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::number(*frequency)});
    }

    HRESULT WINAPI GetStatus(LPDWORD status) override {
        Call call("IDirectSoundBuffer::GetStatus", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (status == nullptr) return failed(call, DSERR_INVALIDPARAM);
        MachineLock machine;
        state_->cursor(machine->clock_ns);
        *status = 0;
        if (state_->record.playing) *status = DSBSTATUS_PLAYING | (state_->looping ? DSBSTATUS_LOOPING : 0);
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::hex(*status)});
    }

    HRESULT WINAPI Initialize(LPDIRECTSOUND device, LPCDSBUFFERDESC) override {
        Call call("IDirectSoundBuffer::Initialize", {arg::handle(this), arg::handle(device)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        return failed(call, DSERR_ALREADYINITIALIZED);
    }

    HRESULT WINAPI Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD part1_bytes, LPVOID* part2,
                        LPDWORD part2_bytes, DWORD flags) override {
        Call call("IDirectSoundBuffer::Lock",
                  {arg::handle(this), arg::number(offset), arg::number(bytes), arg::hex(flags)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (part1 == nullptr || part1_bytes == nullptr) return failed(call, DSERR_INVALIDPARAM);
        if ((flags & ~(DSBLOCK_FROMWRITECURSOR | DSBLOCK_ENTIREBUFFER)) != 0) return failed(call, DSERR_INVALIDPARAM);
        MachineLock machine;
        std::vector<std::uint8_t>& data = state_->record.data;
        const auto size = static_cast<DWORD>(data.size());
        if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) offset = state_->cursor(machine->clock_ns);
        if ((flags & DSBLOCK_ENTIREBUFFER) != 0) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return failed(call, DSERR_INVALIDPARAM);
        const DWORD first = std::min(bytes, size - offset);
        const DWORD second = bytes - first;
        if (second != 0 && (part2 == nullptr || part2_bytes == nullptr)) return failed(call, DSERR_INVALIDPARAM);
        *part1 = data.data() + offset;
        *part1_bytes = first;
        if (part2 != nullptr) *part2 = second != 0 ? data.data() : nullptr;
        if (part2_bytes != nullptr) *part2_bytes = second;
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::number(first), arg::number(second)});
    }

    HRESULT WINAPI Play(DWORD reserved, DWORD priority, DWORD flags) override {
        Call call("IDirectSoundBuffer::Play",
                  {arg::handle(this), arg::number(reserved), arg::number(priority), arg::hex(flags)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (reserved != 0 || (flags & ~DWORD{DSBPLAY_LOOPING}) != 0) return failed(call, DSERR_INVALIDPARAM);
        DsoundLock machine;
        SoundBufferState& state = *state_;
        if (priority != 0 && (state.record.flags & DSBCAPS_LOCDEFER) == 0) return failed(call, DSERR_INVALIDPARAM);
        if (device_level(*machine) == 0) return failed(call, DSERR_PRIOLEVELNEEDED);
        // Playing on from where it is; a buffer that is playing goes on without starting again.
        const std::uint32_t cursor = state.cursor(machine.clock_ns());
        if (!state.record.playing) {
            state.position = cursor;
            state.play_started_ns = machine.clock_ns();
            state.record.playing = true;
        }
        state.looping = (flags & DSBPLAY_LOOPING) != 0;
        ++state.record.plays;
        state.record.last_play_flags = flags;
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI SetCurrentPosition(DWORD position) override {
        Call call("IDirectSoundBuffer::SetCurrentPosition", {arg::handle(this), arg::number(position)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        MachineLock machine;
        if (position >= state_->record.data.size()) return failed(call, DSERR_INVALIDPARAM);
        state_->cursor(machine->clock_ns);
        state_->position = position;
        state_->play_started_ns = machine->clock_ns;
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI SetFormat(LPCWAVEFORMATEX) override {
        Call call("IDirectSoundBuffer::SetFormat", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        // Only the primary buffer takes a format.
        return failed(call, DSERR_INVALIDCALL);
    }

    HRESULT WINAPI SetVolume(LONG volume) override {
        return set_control("IDirectSoundBuffer::SetVolume", DSBCAPS_CTRLVOLUME, volume, DSBVOLUME_MIN, DSBVOLUME_MAX,
                           &SoundBufferRecord::volume, __builtin_return_address(0));
    }

    HRESULT WINAPI SetPan(LONG pan) override {
        return set_control("IDirectSoundBuffer::SetPan", DSBCAPS_CTRLPAN, pan, DSBPAN_LEFT, DSBPAN_RIGHT,
                           &SoundBufferRecord::pan, __builtin_return_address(0));
    }

    HRESULT WINAPI SetFrequency(DWORD frequency) override {
        Call call("IDirectSoundBuffer::SetFrequency", {arg::handle(this), arg::number(frequency)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        MachineLock machine;
        if ((state_->record.flags & DSBCAPS_CTRLFREQUENCY) == 0) return failed(call, DSERR_CONTROLUNAVAIL);
        if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return failed(call, DSERR_INVALIDPARAM);
        // The rest of a play goes at the new rate.
        state_->position = state_->cursor(machine->clock_ns);
        state_->play_started_ns = machine->clock_ns;
        state_->record.frequency = frequency == DSBFREQUENCY_ORIGINAL ? state_->record.samples_per_second : frequency;
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI Stop() override {
        Call call("IDirectSoundBuffer::Stop", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        MachineLock machine;
        state_->position = state_->cursor(machine->clock_ns);
        state_->record.playing = false;
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI Unlock(LPVOID part1, DWORD part1_bytes, LPVOID part2, DWORD part2_bytes) override {
        Call call("IDirectSoundBuffer::Unlock",
                  {arg::handle(this), arg::number(part1_bytes), arg::number(part2_bytes)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        MachineLock machine;
        if (!inside(part1, part1_bytes) || (part2 != nullptr && !inside(part2, part2_bytes)) ||
            (part2 == nullptr && part2_bytes != 0))
            return failed(call, DSERR_INVALIDPARAM);
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI Restore() override {
        Call call("IDirectSoundBuffer::Restore", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

private:
    static HRESULT failed(Call& call, HRESULT result) {
        return call.fails(result, static_cast<std::uint32_t>(result), {hresult_arg(result)});
    }

    // A part of the bytes given by Lock.
    bool inside(const void* part, DWORD bytes) const {
        const std::vector<std::uint8_t>& data = state_->record.data;
        const auto* at = static_cast<const std::uint8_t*>(part);
        if (at < data.data() || at >= data.data() + data.size()) return false;
        return bytes <= static_cast<std::size_t>(data.data() + data.size() - at);
    }

    // The cooperative level of the device that made the buffer.
    DWORD device_level(DsoundState& dsound) const {
        for (const SoundDeviceRecord& device : dsound.sound.devices())
            if (device.number == state_->record.device) return device.cooperative_level;
        // A device forgotten by a reset of the machine: the buffer plays on.
        return DSSCL_NORMAL;
    }

    HRESULT get_control(const char* function, DWORD control, LPLONG value, std::int32_t SoundBufferRecord::*field,
                        const void* caller) {
        // The caller is the module that called the method, not the method.
        Call call(function, {arg::handle(this)}, Errors::own, caller);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (value == nullptr) return failed(call, DSERR_INVALIDPARAM);
        MachineLock machine;
        if ((state_->record.flags & control) == 0) return failed(call, DSERR_CONTROLUNAVAIL);
        *value = state_->record.*field;
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::number(*value)});
    }

    HRESULT set_control(const char* function, DWORD control, LONG value, LONG least, LONG most,
                        std::int32_t SoundBufferRecord::*field, const void* caller) {
        Call call(function, {arg::handle(this), arg::number(value)}, Errors::own, caller);
        if (call.injected()) return failed(call, planned_hresult(call));
        MachineLock machine;
        if ((state_->record.flags & control) == 0) return failed(call, DSERR_CONTROLUNAVAIL);
        if (value < least || value > most) return failed(call, DSERR_INVALIDPARAM);
        state_->record.*field = static_cast<std::int32_t>(value);
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    std::shared_ptr<SoundBufferState> state_;
};

}  // namespace

IDirectSoundBuffer* make_sound_buffer(unsigned device, const DSBUFFERDESC& description) {
    DsoundLock machine;
    std::shared_ptr<SoundBufferState> state = machine->sound.add_buffer();
    SoundBufferRecord& record = state->record;
    record.device = device;
    record.flags = description.dwFlags;
    // PCM's format ends before cbSize: only its first 16 bytes are read.
    const WAVEFORMATEX& format = *description.lpwfxFormat;
    record.format_tag = format.wFormatTag;
    record.channels = format.nChannels;
    record.samples_per_second = format.nSamplesPerSec;
    record.bytes_per_second = format.nAvgBytesPerSec;
    record.block_align = format.nBlockAlign;
    record.bits_per_sample = format.wBitsPerSample;
    record.frequency = format.nSamplesPerSec;
    record.data.assign(description.dwBufferBytes, 0);
    return new SoundBuffer(std::move(state));
}

}  // namespace winsim
