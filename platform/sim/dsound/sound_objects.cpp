#include "platform/sim/dsound/sound_objects.h"

namespace winsim {

std::uint32_t SoundBufferState::bytes_per_second() const {
    // The buffer's frequency sets the rate it plays at.
    const std::uint64_t rate = std::uint64_t{record.frequency} * record.block_align;
    return rate != 0 ? static_cast<std::uint32_t>(rate) : 1;
}

std::uint32_t SoundBufferState::cursor(std::uint64_t now) {
    if (!record.playing) return position;
    const auto size = static_cast<std::uint64_t>(record.data.size());
    const std::uint64_t elapsed = now > play_started_ns ? now - play_started_ns : 0;
    const std::uint64_t played = elapsed * bytes_per_second() / 1'000'000'000;
    if (looping) return static_cast<std::uint32_t>((position + played) % size);
    if (position + played < size) return static_cast<std::uint32_t>(position + played);
    record.playing = false;
    position = 0;
    return 0;
}

std::shared_ptr<SoundDeviceState> SoundObjects::add_device() {
    auto device = std::make_shared<SoundDeviceState>();
    device->record.number = static_cast<unsigned>(devices_.size() + 1);
    device->record.references = 1;
    devices_.push_back(device);
    return device;
}

std::shared_ptr<SoundBufferState> SoundObjects::add_buffer() {
    auto buffer = std::make_shared<SoundBufferState>();
    buffer->record.number = static_cast<unsigned>(buffers_.size() + 1);
    buffer->record.references = 1;
    buffers_.push_back(buffer);
    return buffer;
}

std::vector<SoundDeviceRecord> SoundObjects::devices() const {
    std::vector<SoundDeviceRecord> records;
    for (const auto& device : devices_) records.push_back(device->record);
    return records;
}

std::vector<SoundBufferRecord> SoundObjects::buffers(std::uint64_t now, bool with_data) const {
    std::vector<SoundBufferRecord> records;
    records.reserve(buffers_.size());
    for (const auto& buffer : buffers_) {
        buffer->cursor(now);
        if (with_data) {
            records.push_back(buffer->record);
            continue;
        }
        // Every field but the bytes: they are moved aside (not copied) while
        // the record is copied, and put back.
        std::vector<std::uint8_t> data = std::move(buffer->record.data);
        buffer->record.data.clear();
        records.push_back(buffer->record);
        buffer->record.data = std::move(data);
    }
    return records;
}

std::optional<std::vector<std::uint8_t>> SoundObjects::buffer_data(unsigned number) const {
    for (const auto& buffer : buffers_)
        if (buffer->record.number == number) return buffer->record.data;
    return std::nullopt;
}

}  // namespace winsim
