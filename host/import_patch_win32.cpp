#include "host/import_patch_win32.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace host {
namespace {

// The loaded image of a module, read only inside SizeOfImage.
class ImageView {
public:
    static std::optional<ImageView> of(HMODULE module) {
        auto* base = reinterpret_cast<unsigned char*>(module);
        MEMORY_BASIC_INFORMATION region;
        if (base == nullptr || VirtualQuery(base, &region, sizeof region) != sizeof region) return std::nullopt;
        // The headers lie in the first region; read them only inside it.
        ImageView headers(base, region.RegionSize);
        IMAGE_DOS_HEADER dos;
        if (!headers.read(0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0)
            return std::nullopt;
        IMAGE_NT_HEADERS32 nt;
        if (!headers.read(static_cast<DWORD>(dos.e_lfanew), &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
            nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
            return std::nullopt;
        ImageView image(base, nt.OptionalHeader.SizeOfImage);
        if (nt.OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_IMPORT)
            image.imports_ = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
        return image;
    }

    DWORD imports() const { return imports_; }

    bool read(DWORD rva, void* out, std::size_t bytes) const {
        if (rva > size_ || bytes > size_ - rva) return false;
        std::memcpy(out, base_ + rva, bytes);
        return true;
    }

    std::optional<DWORD> word(DWORD rva) const {
        DWORD value;
        if (!read(rva, &value, sizeof value)) return std::nullopt;
        return value;
    }

    // A NUL-terminated name at `rva`, which must end inside the image.
    std::optional<std::string> name(DWORD rva, std::size_t longest = 512) const {
        std::string out;
        for (DWORD at = rva; at < size_ && out.size() < longest; ++at) {
            const char c = static_cast<char>(base_[at]);
            if (c == '\0') return out;
            out += c;
        }
        return std::nullopt;
    }

    void* address(DWORD rva) const { return base_ + rva; }

private:
    ImageView(unsigned char* base, std::size_t size) : base_(base), size_(size) {}
    unsigned char* base_;
    std::size_t size_;
    DWORD imports_ = 0;
};

// "USER32.dll" and "user32" both name user32.dll.
bool same_library(const std::string& imported, const char* library) {
    std::string stem = imported;
    if (stem.size() > 4 && lstrcmpiA(stem.c_str() + stem.size() - 4, ".dll") == 0) stem.resize(stem.size() - 4);
    return lstrcmpiA(stem.c_str(), library) == 0;
}

}  // namespace

int patch_imports(HMODULE module, const char* library, const char* function, void* replacement, void** original) {
    std::optional<ImageView> image = ImageView::of(module);
    if (!image || image->imports() == 0) return 0;
    HMODULE loaded = GetModuleHandleA((std::string(library) + ".dll").c_str());
    const DWORD exported =
        loaded != nullptr ? static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(GetProcAddress(loaded, function))) : 0;
    const auto replacement_word = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(replacement));
    int patched = 0;
    for (DWORD n = 0; n < 4096; ++n) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        if (!image->read(image->imports() + n * sizeof descriptor, &descriptor, sizeof descriptor)) break;
        if (descriptor.Name == 0 && descriptor.FirstThunk == 0) break;
        std::optional<std::string> name = image->name(descriptor.Name);
        if (!name || !same_library(*name, library) || descriptor.FirstThunk == 0) continue;
        for (DWORD k = 0; k < 65536; ++k) {
            const DWORD slot_rva = descriptor.FirstThunk + 4 * k;
            std::optional<DWORD> value = image->word(slot_rva);
            if (!value || *value == 0) break;
            bool match = false;
            if (descriptor.OriginalFirstThunk != 0) {
                std::optional<DWORD> thunk = image->word(descriptor.OriginalFirstThunk + 4 * k);
                if (!thunk) break;
                if ((*thunk & IMAGE_ORDINAL_FLAG32) == 0) {
                    std::optional<std::string> imported = image->name(*thunk + 2);  // past the hint
                    match = imported && *imported == function;
                }
            }
            if (!match) match = exported != 0 && (*value == exported || *value == replacement_word);
            if (!match) continue;
            if (*value == replacement_word) {  // attached before
                ++patched;
                continue;
            }
            void* slot = image->address(slot_rva);
            DWORD protection = 0;
            if (!VirtualProtect(slot, sizeof(DWORD), PAGE_READWRITE, &protection)) continue;
            *original = reinterpret_cast<void*>(static_cast<std::uintptr_t>(*value));
            InterlockedExchange(static_cast<LONG volatile*>(slot), static_cast<LONG>(replacement_word));
            DWORD ignored = 0;
            VirtualProtect(slot, sizeof(DWORD), protection, &ignored);
            ++patched;
        }
    }
    return patched;
}

}  // namespace host
