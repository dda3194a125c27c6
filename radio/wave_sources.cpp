// Where a WAV sound comes from: a resource of the module, read in place, or a
// file, read through a mapped view.
#include "radio/click_sound.h"
#include "radio/wave_parse.h"

bool wave_from_resource(HMODULE module, LPCSTR name, const std::uint8_t** format, const std::uint8_t** data,
                        std::uint32_t* size) {
    HRSRC resource = FindResourceA(module, name, RT_RCDATA);
    if (resource == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr) return false;
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr) return false;
    // The resource stays loaded with the module; nothing is freed.
    return wave_parse(static_cast<const std::uint8_t*>(bytes), SizeofResource(module, resource), format, data,
                      size);
}

bool wave_from_file(LPCSTR path, const std::uint8_t** format, const std::uint8_t** data, std::uint32_t* size,
                    const void** view) {
    *view = nullptr;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A view of the whole file needs the file to fit the address space; its
    // length bounds every read of the walk.
    DWORD length_high = 0;
    const DWORD length = GetFileSize(file, &length_high);
    if (length == INVALID_FILE_SIZE || length_high != 0) {
        CloseHandle(file);
        return false;
    }
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (mapping == nullptr) return false;
    const void* bytes = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (bytes == nullptr) return false;
    if (!wave_parse(static_cast<const std::uint8_t*>(bytes), length, format, data, size)) {
        UnmapViewOfFile(bytes);
        return false;
    }
    *view = bytes;
    return true;
}
