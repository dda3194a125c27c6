#include "platform/sim/kernel32/kernel_objects.h"

#include "platform/sim/machine/host_io.h"

namespace winsim {

HANDLE KernelObjects::add(Object object) {
    const std::uintptr_t handle = next_handle_;
    next_handle_ += 4;
    objects_.emplace(handle, std::move(object));
    return reinterpret_cast<HANDLE>(handle);
}

HANDLE KernelObjects::add(OpenFile file) { return add(Object(std::move(file))); }

HANDLE KernelObjects::add(FileMapping mapping) { return add(Object(std::move(mapping))); }

OpenFile* KernelObjects::file(HANDLE handle) {
    auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == objects_.end() ? nullptr : std::get_if<OpenFile>(&found->second);
}

FileMapping* KernelObjects::mapping(HANDLE handle) {
    auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == objects_.end() ? nullptr : std::get_if<FileMapping>(&found->second);
}

bool KernelObjects::close(HANDLE handle) {
    auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == objects_.end()) return false;
    if (auto* file = std::get_if<OpenFile>(&found->second)) {
        host_io::close(file->descriptor);
        if (file->delete_on_close) host_io::remove_file(file->host_path);
    } else if (auto* mapping = std::get_if<FileMapping>(&found->second)) {
        host_io::close(mapping->descriptor);
    }
    objects_.erase(found);
    return true;
}

bool KernelObjects::take_view(const void* address, MappedView* view) {
    auto found = views_.find(address);
    if (found == views_.end()) return false;
    *view = found->second;
    views_.erase(found);
    return true;
}

bool KernelObjects::sharing_allows(const FileIdentity& identity, bool read, bool write, DWORD share_mode) const {
    for (const auto& [handle, object] : objects_) {
        const auto* file = std::get_if<OpenFile>(&object);
        if (file == nullptr || !(file->identity == identity)) continue;
        if (read && (file->share_mode & FILE_SHARE_READ) == 0) return false;
        if (write && (file->share_mode & FILE_SHARE_WRITE) == 0) return false;
        if (file->readable && (share_mode & FILE_SHARE_READ) == 0) return false;
        if (file->writable && (share_mode & FILE_SHARE_WRITE) == 0) return false;
    }
    return true;
}

bool KernelObjects::open_without_delete_sharing(const FileIdentity& identity) const {
    for (const auto& [handle, object] : objects_) {
        const auto* file = std::get_if<OpenFile>(&object);
        if (file != nullptr && file->identity == identity && (file->share_mode & FILE_SHARE_DELETE) == 0) return true;
    }
    return false;
}

bool KernelObjects::mapped(const FileIdentity& identity) const {
    for (const auto& [handle, object] : objects_) {
        const auto* mapping = std::get_if<FileMapping>(&object);
        if (mapping != nullptr && mapping->identity == identity) return true;
    }
    for (const auto& [address, view] : views_)
        if (view.holds_file && view.identity == identity) return true;
    return false;
}

void KernelObjects::reset() {
    while (!objects_.empty()) close(reinterpret_cast<HANDLE>(objects_.begin()->first));
    for (auto& [address, view] : views_) view.holds_file = false;
    next_handle_ = first_handle;
}

}  // namespace winsim
