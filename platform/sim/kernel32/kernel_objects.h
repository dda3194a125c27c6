// The kernel objects behind the handles modules hold: open files and file
// mappings, and the views mapped from them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/machine/host_files.h"

namespace winsim {

struct OpenFile {
    int descriptor = -1;
    std::string host_path;
    FileIdentity identity;
    bool readable = false, writable = false;
    DWORD share_mode = 0;
    bool delete_on_close = false;
};

struct FileMapping {
    int descriptor = -1;  // a descriptor of its own: the mapping outlives the file's handle
    FileIdentity identity;
    std::uint64_t size = 0;
    bool writable = false;
};

struct MappedView {
    std::size_t length = 0;
    FileIdentity identity;
    bool holds_file = true;  // false after a reset of the machine: the memory stays, the file is free
};

class KernelObjects {
public:
    HANDLE add(OpenFile file);
    HANDLE add(FileMapping mapping);
    OpenFile* file(HANDLE handle);
    FileMapping* mapping(HANDLE handle);
    // Closes the object's descriptor (and deletes a file opened for deletion
    // on close); false for a handle that is not open.
    bool close(HANDLE handle);

    void add_view(void* address, MappedView view) { views_[address] = view; }
    // Takes the view out of the table; false when no view starts there.
    bool take_view(const void* address, MappedView* view);

    // The Windows rules for opening a file another handle holds: each side's
    // access must be shared by the other.
    bool sharing_allows(const FileIdentity& file, bool read, bool write, DWORD share_mode) const;
    // An open handle that does not share deletion.
    bool open_without_delete_sharing(const FileIdentity& file) const;
    // A mapping or a view of the file: it cannot be cut or deleted.
    bool mapped(const FileIdentity& file) const;

    // Closes every handle and starts numbering anew. Views stay mapped (a
    // module may still read them) but no longer hold their files.
    void reset();

private:
    using Object = std::variant<OpenFile, FileMapping>;
    HANDLE add(Object object);

    std::map<std::uintptr_t, Object> objects_;
    std::map<const void*, MappedView> views_;
    std::uintptr_t next_handle_ = first_handle;
    static constexpr std::uintptr_t first_handle = 0x40;  // kernel handles are small multiples of 4
};

}  // namespace winsim
