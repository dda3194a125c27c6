// What the filter graph's source filters make of a file on the simulated
// drives: the kind of media it holds, found by its signature as DirectShow
// finds it by the file's first bytes, and, for a WAV, its duration from the
// header. A file no filter takes is refused with the code a real graph's
// RenderFile gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sim/include/ole32.h"
#include "platform/sim/machine/drives.h"
#include "platform/sim/machine/machine.h"

namespace winsim {

struct RecognisedMedia {
    HRESULT result = S_OK;  // a failure: why no filter takes the file
    MediaKind kind = MediaKind::wav;
    // From the header (a WAV: its data bytes over its bytes a second); the
    // other kinds play for the machine's duration of their kind.
    std::optional<std::uint64_t> duration_ns;
};

// The media in the host file a resolved path names. A missing file or folder, a
// folder and a file that cannot be read are refused as the kernel refuses
// to open them (HRESULT_FROM_WIN32 of the error); a RIFF/WAVE file without
// a usable format or data chunk VFW_E_INVALID_FILE_FORMAT; anything else
// no filter recognises VFW_E_UNSUPPORTED_STREAM.
RecognisedMedia recognise_media(const ResolvedPath& resolved);

// "wav", "mp3", "midi" or "wma".
const char* media_kind_name(MediaKind kind);
std::optional<MediaKind> media_kind_named(const std::string& name);

}  // namespace winsim
