// The port driver: its device on the NT kinds, its VxD on the others, and the two byte
// requests it answers from the PC's ports.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "devices.h"
#include "driver_image.h"
#include "handle_table.h"
#include "hw/pc.h"
#include "services_db.h"
#include "store.h"
#include "win/emulation.h"
#include "win/files.h"
#include "win/kernel.h"

namespace win {

namespace {

constexpr DWORD kDeviceType = 0xF100;
// CTL_CODE packs device, access, function and method. For the read, 0xF100 << 16, 1 << 14 and
// 0x901 << 2 = 0x2404 combine to 0xF1006404, which the assertion below pins.
constexpr DWORD kNtReadByte = CTL_CODE(kDeviceType, 0x901, METHOD_BUFFERED, FILE_READ_ACCESS);
constexpr DWORD kNtWriteByte = CTL_CODE(kDeviceType, 0x902, METHOD_BUFFERED, FILE_WRITE_ACCESS);
constexpr DWORD kVxdReadByte = 2;
constexpr DWORD kVxdWriteByte = 3;
static_assert(kNtReadByte == 0xF1006404 && kNtWriteByte == 0xF100A408);

// Carries the two request codes its opener chose, so DeviceIoControl serves both driver kinds
// without asking which system is emulated.
class PortDriverObject final : public KernelObject {
  public:
    PortDriverObject(DWORD read_code, DWORD write_code, std::unique_ptr<FileLock> exclusive)
        : read_code(read_code), write_code(write_code), exclusive_(std::move(exclusive)) {}
    HandleKind Kind() const override { return HandleKind::Device; }

    const DWORD read_code;
    const DWORD write_code;

  private:
    // Null for a VxD, which can therefore be open several times at once.
    std::unique_ptr<FileLock> exclusive_;  // held while the device is open
};

HANDLE fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Counts successful opens only; a failed insert does not reach the increment.
std::atomic<unsigned long> driver_opens{0};

// The driver cannot reach ports that the host refused.
std::optional<DWORD> ports_refused() {
    switch (hw::real_ports_error()) {
        case 0:
            return std::nullopt;
        case ENOENT:
        case ENOTDIR:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_GEN_FAILURE;
    }
}

HANDLE insert(std::shared_ptr<PortDriverObject> object) {
    if (std::optional<DWORD> refused = ports_refused()) return fail(*refused);
    HANDLE handle = InsertHandle(std::move(object));
    if (handle == nullptr) return fail(ERROR_NOT_ENOUGH_MEMORY);
    ++driver_opens;
    return handle;
}

bool ends_with_vxd(const std::string& name) {
    // The length test keeps a bare ".vxd" with no name in front from matching.
    return name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".VXD";
}

HANDLE open_vxd_file(const std::optional<std::filesystem::path>& path) {
    std::error_code ec;
    // A path that cannot be mapped and a missing file give the same error. A file that exists but
    // is no VxD image is reported as a bad format instead.
    if (!path || !std::filesystem::exists(*path, ec)) return fail(ERROR_FILE_NOT_FOUND);
    std::optional<DriverImage> image = ReadDriverImage(*path);
    if (!image || image->kind != DriverKind::Vxd) return fail(ERROR_BAD_EXE_FORMAT);
    return insert(std::make_shared<PortDriverObject>(kVxdReadByte, kVxdWriteByte, nullptr));
}

HANDLE open_driver_device(const std::string& name) {
    if (!DriverDeviceRunning(name)) return fail(ERROR_FILE_NOT_FOUND);
    // The upper-case name makes spellings that differ only in case share one lock file, so a
    // second open is denied while the first is held.
    auto exclusive =
        std::make_unique<FileLock>(emu::Root() / "devices" / (Upper(name) + ".lock"), false);
    if (!exclusive->held()) return fail(ERROR_ACCESS_DENIED);
    return insert(
        std::make_shared<PortDriverObject>(kNtReadByte, kNtWriteByte, std::move(exclusive)));
}

}  // namespace

unsigned long emu::PortDriverOpens() {
    return driver_opens;
}

HANDLE OpenVxdPath(const std::string& windows_path) {
    return open_vxd_file(emu::HostPath(windows_path));
}

HANDLE OpenDeviceName(const std::string& name) {
    // Only bare names are looked up here; a path separator or drive colon means it is not a device
    // name.
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (ends_with_vxd(name)) {
        if (emu::NtFamily()) return fail(ERROR_FILE_NOT_FOUND);
        // The first file of that name on the search path is the one loaded.
        for (const std::string& folder :
             {emu::CurrentDirectory(), emu::SystemDirectory(), emu::WindowsDirectory()}) {
            std::optional<std::filesystem::path> path = emu::HostPath(folder + "\\" + name);
            std::error_code ec;
            // The first existing file decides the result. If it is not a VxD image the open fails,
            // and later folders are not tried.
            if (path && std::filesystem::exists(*path, ec)) return open_vxd_file(path);
        }
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (!emu::NtFamily()) return fail(ERROR_FILE_NOT_FOUND);
    return open_driver_device(name);
}

}  // namespace win

using namespace win;

namespace {

// What a request needs of its handle, as last looked up on this thread.
struct DeviceLookup {
    HANDLE handle = nullptr;
    std::uint64_t generation = 0;
    bool known = false;
    bool driver = false;
    DWORD read_code = 0;
    DWORD write_code = 0;
};

[[gnu::tls_model("initial-exec")]] thread_local DeviceLookup last_lookup;

[[gnu::noinline]] const DeviceLookup& look_up_again(HANDLE handle, std::uint64_t generation) {
    DeviceLookup found{handle, generation};
    auto look = [&found](const KernelObject* object) {
        found.known = object != nullptr;
        if (const auto* port = dynamic_cast<const PortDriverObject*>(object)) {
            found.driver = true;
            found.read_code = port->read_code;
            found.write_code = port->write_code;
        }
    };
    VisitHandle(handle, look);
    last_lookup = found;
    return last_lookup;
}

// The codes are copied out under the table's lock, no reference is taken; while no handle
// has left the table since, the copy still holds and the table is not asked again.
bool still_holds(const DeviceLookup& last, HANDLE handle, std::uint64_t generation) {
    return last.handle == handle && last.generation == generation;
}

const DeviceLookup& look_up_device(HANDLE handle) {
    const std::uint64_t generation = HandleGeneration();
    const DeviceLookup& last = last_lookup;
    if (last.known && still_holds(last, handle, generation)) [[likely]]
        return last;
    return look_up_again(handle, generation);
}

// Whether a request on the device is a byte read: its code, a two-byte port, a two-byte reply.
bool is_port_read(const DeviceLookup& device, DWORD code, const BYTE* in, DWORD in_size,
                  const BYTE* out, DWORD out_size) {
    return code == device.read_code && in_size == 2 && in != nullptr && out != nullptr &&
           out_size == 2;
}

// A byte read: the port from the request's two bytes, the byte and a zero in the reply.
BOOL read_port(const BYTE* in, BYTE* out, LPDWORD returned) {
    const std::uint8_t value = hw::default_ports_in(static_cast<std::uint16_t>(in[0] | in[1] << 8));
    out[0] = value;
    out[1] = 0;
    if (returned != nullptr) *returned = 2;
    return TRUE;
}

// Serves any request: a byte read or written, or the error.
[[gnu::noinline]] BOOL serve(HANDLE handle, DWORD code, const BYTE* in, DWORD in_size, BYTE* out,
                             DWORD out_size, LPDWORD returned) {
    const DeviceLookup& device = look_up_device(handle);
    if (!device.known) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!device.driver) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (is_port_read(device, code, in, in_size, out, out_size)) return read_port(in, out, returned);
    const bool write = code == device.write_code && in_size == 4 && in != nullptr &&
                       out != nullptr && out_size == 2;
    if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    hw::default_ports_out(static_cast<std::uint16_t>(in[0] | in[1] << 8), in[2]);
    if (returned != nullptr) *returned = 0;
    return TRUE;
}

}  // namespace

// A port read on the device of the last request (the program's poll) goes straight to the
// ports, with no stack frame here; anything else takes the full path.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED) {
    // One request per port access.
    const auto* in = static_cast<const BYTE*>(lpInBuffer);
    auto* out = static_cast<BYTE*>(lpOutBuffer);
    const DeviceLookup& last = last_lookup;
    if (last.driver && still_holds(last, hDevice, HandleGeneration()) &&
        is_port_read(last, dwIoControlCode, in, nInBufferSize, out, nOutBufferSize)) [[likely]]
        return read_port(in, out, lpBytesReturned);
    return serve(hDevice, dwIoControlCode, in, nInBufferSize, out, nOutBufferSize, lpBytesReturned);
}
