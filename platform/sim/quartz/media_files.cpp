#include "platform/sim/quartz/media_files.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/sim/include/dshow.h"
#include "platform/sim/machine/host_files.h"

namespace winsim {
namespace {

// An open host file, read at offsets; every read stays inside the file.
class MediaFile {
public:
    explicit MediaFile(const std::string& host_path) : descriptor_(host_io::open(host_path, O_RDONLY)) {}
    ~MediaFile() {
        if (descriptor_ >= 0) host_io::close(descriptor_);
    }
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    bool is_open() const { return descriptor_ >= 0; }
    // Reads `count` bytes at `offset`; false when the file ends before them.
    bool read(std::uint64_t offset, void* buffer, std::size_t count) const {
        auto* at = static_cast<char*>(buffer);
        while (count > 0) {
            const long long got = host_io::read_at(descriptor_, at, count, offset);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            at += got;
            offset += static_cast<std::uint64_t>(got);
            count -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int descriptor_;
};

std::uint32_t little_endian32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

bool starts_with(const unsigned char* bytes, std::size_t size, const char* signature, std::size_t length) {
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}

// The ASF header object's GUID, as it is stored: {75B22630-668E-11CF-A6D9-00AA0062CE6C}.
constexpr unsigned char asf_header_object[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// An MPEG audio frame header: 11 sync bits, a version and layer that
// exist, a bit rate index other than "bad" and a sampling rate that exists.
bool mpeg_audio_frame(const unsigned char* bytes, std::size_t size) {
    if (size < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
    const unsigned version = (bytes[1] >> 3) & 3, layer = (bytes[1] >> 1) & 3;
    const unsigned bit_rate = bytes[2] >> 4, sampling = (bytes[2] >> 2) & 3;
    return version != 1 && layer != 0 && bit_rate != 15 && sampling != 3;
}

RecognisedMedia refused(HRESULT result) {
    RecognisedMedia media;
    media.result = result;
    return media;
}

// A RIFF/WAVE file: the chunks from byte 12 on, walked for "fmt " and
// "data" in either order; a data chunk that claims more than the file holds
// counts what is there.
RecognisedMedia wave_file(const MediaFile& file, std::uint64_t size) {
    std::uint32_t bytes_per_second = 0;
    std::uint64_t data_bytes = 0;
    bool format_found = false, data_found = false;
    std::uint64_t offset = 12;
    while (offset + 8 <= size && !(format_found && data_found)) {
        unsigned char header[8];
        if (!file.read(offset, header, sizeof header)) break;
        const std::uint32_t chunk_size = little_endian32(header + 4);
        const std::uint64_t body = offset + 8;
        const std::uint64_t available = size - body;
        if (std::memcmp(header, "fmt ", 4) == 0 && !format_found) {
            unsigned char format[16];
            if (chunk_size < sizeof format || available < sizeof format || !file.read(body, format, sizeof format))
                return refused(VFW_E_INVALID_FILE_FORMAT);
            bytes_per_second = little_endian32(format + 8);
            format_found = true;
        } else if (std::memcmp(header, "data", 4) == 0 && !data_found) {
            data_bytes = std::min<std::uint64_t>(chunk_size, available);
            data_found = true;
        }
        // Chunks are padded to an even size.
        offset = body + chunk_size + (chunk_size & 1);
    }
    if (!format_found || !data_found || bytes_per_second == 0) return refused(VFW_E_INVALID_FILE_FORMAT);
    RecognisedMedia media;
    media.kind = MediaKind::wav;
    media.duration_ns = data_bytes * 1'000'000'000ULL / bytes_per_second;
    return media;
}

RecognisedMedia kind_only(MediaKind kind) {
    RecognisedMedia media;
    media.kind = kind;
    return media;
}

}  // namespace

RecognisedMedia recognise_media(const ResolvedPath& resolved) {
    const std::string& host_path = resolved.host;
    const HostFile found = host_file(resolved);
    if (!found.exists) return refused(HRESULT_FROM_WIN32(missing_error(resolved)));
    if (found.directory) return refused(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    const MediaFile file(host_path);
    if (!file.is_open()) return refused(HRESULT_FROM_WIN32(windows_error(errno, host_path)));

    std::array<unsigned char, 16> start{};
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(found.size, start.size()));
    if (!file.read(0, start.data(), have)) return refused(HRESULT_FROM_WIN32(ERROR_GEN_FAILURE));
    const unsigned char* bytes = start.data();

    if (starts_with(bytes, have, "RIFF", 4) && have >= 12) {
        if (std::memcmp(bytes + 8, "WAVE", 4) == 0) return wave_file(file, found.size);
        if (std::memcmp(bytes + 8, "RMID", 4) == 0) return kind_only(MediaKind::midi);
        return refused(VFW_E_UNSUPPORTED_STREAM);
    }
    if (starts_with(bytes, have, "MThd", 4)) return kind_only(MediaKind::midi);
    if (starts_with(bytes, have, "ID3", 3) || mpeg_audio_frame(bytes, have)) return kind_only(MediaKind::mp3);
    if (have == sizeof asf_header_object && std::memcmp(bytes, asf_header_object, have) == 0)
        return kind_only(MediaKind::wma);
    return refused(VFW_E_UNSUPPORTED_STREAM);
}

const char* media_kind_name(MediaKind kind) {
    switch (kind) {
        case MediaKind::wav: return "wav";
        case MediaKind::mp3: return "mp3";
        case MediaKind::midi: return "midi";
        case MediaKind::wma: return "wma";
    }
    return "?";
}

std::optional<MediaKind> media_kind_named(const std::string& name) {
    for (MediaKind kind : {MediaKind::wav, MediaKind::mp3, MediaKind::midi, MediaKind::wma})
        if (name == media_kind_name(kind)) return kind;
    return std::nullopt;
}

}  // namespace winsim
