/*
 * Carries out the Windows file calls with host system calls. Names are translated by
 * emu::HostPath(), and host errors come back as Windows error codes through SetLastError().
 * CreateFileA first sorts out COM ports, devices and VxDs, and passes the remaining names to
 * open_file(), which wraps the descriptor in a handle. Copying, deleting and reading attributes
 * work on names alone and share the lookup in existing().
 */
#include "win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "comm_open.h"
#include "devices.h"
#include "handle_table.h"
#include "win/emulation.h"
#include "win/kernel.h"

namespace win {

namespace {

namespace fs = std::filesystem;

// Owns the descriptor and closes it when the last reference to the object goes.
class FileObject final : public KernelObject {
  public:
    explicit FileObject(int fd) : fd_(fd) {}
    ~FileObject() override { ::close(fd_); }
    HandleKind Kind() const override { return HandleKind::File; }

  private:
    int fd_;
};

bool has_device_prefix(const std::string& name) {
    return name.size() > 4 && (name[0] == '\\' || name[0] == '/') &&
           (name[1] == '\\' || name[1] == '/') && name[2] == '.' &&
           (name[3] == '\\' || name[3] == '/');
}

bool has_drive(const std::string& name) {
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// The Windows error for a failed host call on path.
DWORD error_from_errno(int error, const fs::path& path) {
    std::error_code ec;
    switch (error) {
        case ENOENT:
            // Windows tells a missing file from a missing folder, while the host reports ENOENT
            // for both, so the parent folder is examined.
            return fs::is_directory(path.parent_path(), ec) ? ERROR_FILE_NOT_FOUND
                                                            : ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG:
            return ERROR_INVALID_NAME;
        case ENOSPC:
            return ERROR_WRITE_FAULT;
        default:
            return ERROR_GEN_FAILURE;
    }
}

HANDLE fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

HANDLE open_file(const std::string& name, DWORD access, DWORD disposition) {
    std::optional<fs::path> path = emu::HostPath(name);
    if (!path) return fail(ERROR_PATH_NOT_FOUND);
    int flags = O_CLOEXEC;
    bool reads = (access & GENERIC_READ) != 0;
    bool writes = (access & GENERIC_WRITE) != 0;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            // An existing file is emptied even when only read access was asked for, since O_TRUNC
            // does not depend on GENERIC_WRITE here.
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            if (!writes) return fail(ERROR_INVALID_PARAMETER);
            flags |= O_TRUNC;
            break;
        default:
            return fail(ERROR_INVALID_PARAMETER);
    }
    std::error_code ec;
    // The host can open a folder for reading, so folders have to be refused before the call.
    if (fs::is_directory(*path, ec)) return fail(ERROR_ACCESS_DENIED);
    // Must be asked before open(), which may create the file.
    bool existed = fs::exists(*path, ec);
    int fd = ::open(path->c_str(), flags, 0644);
    if (fd < 0) return fail(error_from_errno(errno, *path));
    HANDLE handle = InsertHandle(std::make_shared<FileObject>(fd));
    if (handle == nullptr) return fail(ERROR_NOT_ENOUGH_MEMORY);
    bool reports_existing = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // These two dispositions succeed on an existing file too, and the last error is how the caller
    // learns that it was there. Other successful opens reset it.
    SetLastError(reports_existing && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// The host path of an existing entry, or the Windows error why there is none.
std::optional<fs::path> existing(LPCSTR name, DWORD& error) {
    // A null name is treated like one that has no host path.
    std::optional<fs::path> path = name != nullptr ? emu::HostPath(name) : std::nullopt;
    if (!path) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    std::error_code ec;
    if (!fs::exists(*path, ec)) {
        error =
            fs::is_directory(path->parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    return path;
}

BOOL fail_bool(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

}  // namespace win

using namespace win;

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (lpFileName == nullptr) return fail(ERROR_INVALID_PARAMETER);
    std::string name = lpFileName;
    if (name.empty()) return fail(ERROR_PATH_NOT_FOUND);
    // Tested before the path rules, which would otherwise look for a file of that name on drive
    // D:.
    if (comm::IsComName(name)) return comm::OpenComPort(name);
    if (has_device_prefix(name)) {
        // Drops the four characters of the prefix. What remains is either a device name or, with a
        // drive letter, a full path.
        std::string device = name.substr(4);
        if (!has_drive(device)) return OpenDeviceName(device);
        // The 9x kinds load a path behind the prefix as a VxD, while the NT family opens it as an
        // ordinary file.
        if (!emu::NtFamily()) return OpenVxdPath(device);
        return open_file(device, dwDesiredAccess, dwCreationDisposition);
    }
    return open_file(name, dwDesiredAccess, dwCreationDisposition);
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    DWORD error = ERROR_SUCCESS;
    std::optional<fs::path> source = existing(lpExistingFileName, error);
    if (!source) return fail_bool(error);
    std::optional<fs::path> target =
        lpNewFileName != nullptr ? emu::HostPath(lpNewFileName) : std::nullopt;
    if (!target) return fail_bool(ERROR_PATH_NOT_FOUND);
    std::error_code ec;
    if (fs::is_directory(*source, ec) || fs::is_directory(*target, ec)) {
        return fail_bool(ERROR_ACCESS_DENIED);
    }
    // Checked in advance, so that a missing target folder is reported as such and not as a general
    // copy failure.
    if (!fs::is_directory(target->parent_path(), ec)) return fail_bool(ERROR_PATH_NOT_FOUND);
    if (fs::exists(*target, ec)) {
        if (bFailIfExists) return fail_bool(ERROR_FILE_EXISTS);
        // Two names can lead to one file, for example when they differ only in case, so the files
        // are compared and not the paths.
        if (fs::equivalent(*source, *target, ec)) return fail_bool(ERROR_SHARING_VIOLATION);
    }
    fs::copy_file(*source, *target, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail_bool(error_from_errno(ec.value(), *target));
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
    DWORD error = ERROR_SUCCESS;
    std::optional<fs::path> path = existing(lpFileName, error);
    if (!path) return fail_bool(error);
    std::error_code ec;
    if (fs::is_directory(*path, ec)) return fail_bool(ERROR_ACCESS_DENIED);
    struct stat st {};
    // On the host, removing a file depends on the permissions of its folder. The write bit is
    // checked here so that a read-only file resists deletion as it does on Windows.
    if (::stat(path->c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        return fail_bool(ERROR_ACCESS_DENIED);
    if (::unlink(path->c_str()) != 0) return fail_bool(error_from_errno(errno, *path));
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
    DWORD error = ERROR_SUCCESS;
    std::optional<fs::path> path = existing(lpFileName, error);
    if (!path) {
        SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) {
        SetLastError(error_from_errno(errno, *path));
        return INVALID_FILE_ATTRIBUTES;
    }
    // A folder gets this one attribute; its write bit is not reported as read-only.
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    // Uses the same owner write bit as DeleteFileA, so a file shown as read-only is also one that
    // it refuses to delete.
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}
