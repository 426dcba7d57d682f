#include "win/services.h"

#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "driver_image.h"
#include "handle_table.h"
#include "services_db.h"
#include "store.h"
#include "win/emulation.h"
#include "win/kernel.h"

namespace win {

namespace {

// First line of the database. parse refuses a file without it, so changing this text makes load
// set existing databases aside and start empty.
constexpr const char* kMagic = "KIT SERVICE DATABASE 1";

// One section of the database file. The initial values stand for keys that a section leaves out.
struct ServiceRecord {
    std::string name;
    std::string display;
    std::string image;
    DWORD type = SERVICE_KERNEL_DRIVER;
    DWORD start = SERVICE_DEMAND_START;
    DWORD error = SERVICE_ERROR_NORMAL;
    bool running = false;
    bool deleted = false;
    // Taken from the driver image at a successful start and left in place by a stop, so it counts
    // only together with running.
    std::string device;
};

using Database = std::vector<ServiceRecord>;

std::filesystem::path database_path() {
    return emu::Root() / "services.db";
}
std::filesystem::path lock_path() {
    return emu::Root() / "services.lock";
}

// Handles of this process by service name; a deleted service goes once none is left.
std::mutex open_counts_mutex;
std::map<std::string, int> open_counts;

int open_count(const std::string& name) {
    std::lock_guard lock(open_counts_mutex);
    auto it = open_counts.find(Upper(name));
    return it == open_counts.end() ? 0 : it->second;
}

// Uses the same upper-case key as open_count, so "Foo" and "FOO" share one count. An entry that
// falls to zero is erased, and open_count gives 0 for a missing name.
void count_open(const std::string& name, int delta) {
    std::lock_guard lock(open_counts_mutex);
    int& count = open_counts[Upper(name)];
    count += delta;
    if (count <= 0) open_counts.erase(Upper(name));
}

bool driver_type(DWORD type) {
    return type == SERVICE_KERNEL_DRIVER || type == SERVICE_FILE_SYSTEM_DRIVER;
}

// Accepts plain digits, without sign or space. Ten characters at most keep the 64-bit sum from
// overflowing, and the last check cuts at 32 bits: "4294967295" passes, "4294967296" gives
// nullopt.
std::optional<DWORD> parse_number(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<DWORD>(value);
}

// The fields every record carries, as format writes them.
constexpr const char* kFields[] = {"display", "type",  "start",   "error",
                                   "image",   "state", "deleted", "device"};

// A record without all its fields (a file cut short) is damaged like any other.
std::optional<Database> parse(std::string_view content) {
    std::size_t pos = 0;
    std::string_view line;
    if (!NextLine(content, pos, line) || line != kMagic) return std::nullopt;
    Database db;
    unsigned fields = 0;  // of the last record, one bit per entry of kFields
    constexpr unsigned kWhole = (1u << std::size(kFields)) - 1;
    while (NextLine(content, pos, line)) {
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) return std::nullopt;
            if (!db.empty() && fields != kWhole) return std::nullopt;
            db.push_back({});
            db.back().name = line.substr(1, line.size() - 2);
            fields = 0;
            continue;
        }
        std::size_t eq = line.find('=');
        if (db.empty() || eq == std::string::npos) return std::nullopt;
        const std::string key(line.substr(0, eq));
        const std::string value(line.substr(eq + 1));
        for (std::size_t i = 0; i < std::size(kFields); ++i)
            if (key == kFields[i]) fields |= 1u << i;
        ServiceRecord& r = db.back();
        if (key == "display") {
            r.display = value;
        } else if (key == "image") {
            r.image = value;
        } else if (key == "device") {
            r.device = value;
        } else if (key == "state") {
            if (value != "running" && value != "stopped") return std::nullopt;
            r.running = value == "running";
        } else if (key == "deleted") {
            if (value != "0" && value != "1") return std::nullopt;
            r.deleted = value == "1";
        } else {
            std::optional<DWORD> number = parse_number(value);
            if (!number) return std::nullopt;
            if (key == "type") {
                r.type = *number;
            } else if (key == "start") {
                r.start = *number;
            } else if (key == "error") {
                r.error = *number;
            } else {
                return std::nullopt;
            }
        }
    }
    if (!db.empty() && fields != kWhole) return std::nullopt;
    return db;
}

// Counterpart of parse: keys and the words for state and deleted must match what parse accepts, or
// the next load sets the file aside. Values are written without escaping, so CreateServiceA has to
// keep line breaks out of names, display names and image paths.
std::string format(const Database& db) {
    std::ostringstream out;
    out << kMagic << '\n';
    for (const ServiceRecord& r : db) {
        out << '[' << r.name << "]\n"
            << "display=" << r.display << '\n'
            << "type=" << r.type << '\n'
            << "start=" << r.start << '\n'
            << "error=" << r.error << '\n'
            << "image=" << r.image << '\n'
            << "state=" << (r.running ? "running" : "stopped") << '\n'
            << "deleted=" << (r.deleted ? 1 : 0) << '\n'
            << "device=" << r.device << '\n';
    }
    return out.str();
}

// Runs under the lock that transact holds. A missing file gives an empty database, as before the
// first service is created.
Database load() {
    std::filesystem::path path = database_path();
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content) return {};
    std::optional<Database> db = parse(*content);
    if (!db) {
        // Moving the file away keeps its content; the next save would otherwise overwrite it with
        // a database that lacks those services.
        SetAside(path);
        return {};
    }
    return *db;
}

// The pointer refers into the vector, so it holds until a record is added or erased. Null means
// that no record has the name.
ServiceRecord* find(Database& db, const std::string& name) {
    for (ServiceRecord& r : db) {
        if (SameName(r.name, name)) return &r;
    }
    return nullptr;
}

// Drops deleted services that have stopped and that no handle of this process holds.
bool purge(Database& db) {
    std::size_t before = db.size();
    // open_count locks open_counts_mutex itself, so the caller must not hold it.
    std::erase_if(db, [](const ServiceRecord& r) {
        return r.deleted && !r.running && open_count(r.name) == 0;
    });
    return db.size() != before;
}

// Runs change(db) under the database lock and saves when it reports a change. change gives
// the Windows error of the operation, ERROR_SUCCESS when it succeeded.
template <class Change>
DWORD transact(Change change) {
    // Held until return, which makes load, change and save one step for other processes and
    // threads. The lock belongs to one opening of the file, so a nested transact would wait for
    // itself forever: change must not call transact or destroy a ServiceObject, whose destructor
    // does.
    FileLock lock(lock_path());
    Database db = load();
    // changed starts with the result of the purge, so a database that lost a record is saved even
    // when change leaves the flag alone.
    bool changed = purge(db);
    DWORD error = change(db, changed);
    // A save may follow a failed operation if the purge removed something; the operation's own
    // error then wins over ERROR_CANTWRITE.
    if (changed && !ReplaceFile(database_path(), format(db)) && error == ERROR_SUCCESS) {
        error = ERROR_CANTWRITE;
    }
    return error;
}

class ServiceManagerObject final : public KernelObject {
  public:
    HandleKind Kind() const override { return HandleKind::ServiceManager; }
};

// What a service handle refers to. Its lifetime is what open_counts measures, and a count above
// zero keeps a deleted record from being purged.
class ServiceObject final : public KernelObject {
  public:
    explicit ServiceObject(std::string name) : name_(std::move(name)) { count_open(name_, 1); }
    ~ServiceObject() override {
        // The count must drop first, because the purge inside transact reads it. The lambda does
        // nothing; the call is made for the purge, which removes a deleted, stopped service when
        // its last handle here goes.
        count_open(name_, -1);
        transact([](Database&, bool&) { return ERROR_SUCCESS; });
    }
    HandleKind Kind() const override { return HandleKind::Service; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

bool is_service_kind(HandleKind kind) {
    return kind == HandleKind::ServiceManager || kind == HandleKind::Service;
}

std::shared_ptr<ServiceManagerObject> manager_of(SC_HANDLE handle) {
    return LookupHandleAs<ServiceManagerObject>(reinterpret_cast<HANDLE>(handle));
}

std::shared_ptr<ServiceObject> service_of(SC_HANDLE handle) {
    return LookupHandleAs<ServiceObject>(reinterpret_cast<HANDLE>(handle));
}

SC_HANDLE insert_service(const std::string& name) {
    return reinterpret_cast<SC_HANDLE>(InsertHandle(std::make_shared<ServiceObject>(name)));
}

// Besides path separators, refuses the characters that would break the "[name]" line of the
// database.
bool valid_service_name(LPCSTR name) {
    if (name == nullptr || *name == '\0') return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/' || *c == '\n' || *c == '\r' || *c == '[' || *c == ']') {
            return false;
        }
    }
    return true;
}

// The text must not be null; callers test that first.
bool single_line(LPCSTR text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\r') return false;
    }
    return true;
}

// Driver image paths as the kernel reads them: "\??\" and "\SystemRoot\" prefixes, and a
// path without a drive relative to the Windows folder.
std::optional<std::filesystem::path> image_host_path(std::string image) {
    if (image.rfind("\\??\\", 0) == 0) image.erase(0, 4);
    const std::string system_root = "\\SYSTEMROOT\\";
    if (Upper(image.substr(0, system_root.size())) == system_root) {
        image = emu::WindowsDirectory() + "\\" + image.substr(system_root.size());
    } else if (!image.empty() && image[0] != '\\' && image.find(':') == std::string::npos) {
        image = emu::WindowsDirectory() + "\\" + image;
    }
    return emu::HostPath(image);
}

// The order of the checks decides which error a caller sees: a deleted service that still runs
// reports the deletion. Win32 service types can be created but not started.
DWORD start_record(ServiceRecord& r) {
    if (r.deleted) return ERROR_SERVICE_MARKED_FOR_DELETE;
    if (r.running) return ERROR_SERVICE_ALREADY_RUNNING;
    if (r.start == SERVICE_DISABLED) return ERROR_SERVICE_DISABLED;
    if (!driver_type(r.type)) return ERROR_NOT_SUPPORTED;
    std::optional<std::filesystem::path> path = image_host_path(r.image);
    std::error_code ec;
    if (!path || !std::filesystem::exists(*path, ec)) return ERROR_FILE_NOT_FOUND;
    std::optional<DriverImage> driver = ReadDriverImage(*path);
    if (!driver || driver->kind != DriverKind::Kernel) return ERROR_BAD_EXE_FORMAT;
    // The record is untouched up to here, so a failed start leaves it as it was.
    r.running = true;
    r.device = driver->device;
    return ERROR_SUCCESS;
}

// A null status is accepted and ignored. Fields not set here, such as the exit codes and the wait
// hint, are zero.
void fill_status(const ServiceRecord& r, LPSERVICE_STATUS status) {
    if (status == nullptr) return;
    *status = {};
    status->dwServiceType = r.type;
    status->dwCurrentState = r.running ? SERVICE_RUNNING : SERVICE_STOPPED;
    status->dwControlsAccepted = r.running ? SERVICE_ACCEPT_STOP : 0;
}

// Turns an error code into the BOOL result of the API; the last error is left alone on success.
BOOL finish(DWORD error) {
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

// Runs an operation on the record behind a service handle.
template <class Operation>
BOOL on_service(SC_HANDLE handle, Operation operation) {
    // This reference keeps the object and its open count alive during the operation, even if
    // another thread closes the handle meanwhile. It is released after transact has returned, so
    // the destructor can take the lock.
    auto service = service_of(handle);
    if (!service) return finish(ERROR_INVALID_HANDLE);
    return finish(transact([&](Database& db, bool& changed) {
        ServiceRecord* r = find(db, service->name());
        // A live handle does not guarantee a record: another process counts its own handles and
        // may have purged it.
        if (r == nullptr) return ERROR_SERVICE_DOES_NOT_EXIST;
        return operation(*r, changed);
    }));
}

}  // namespace

// Reads the file anew on each call, so it also sees drivers that another process started or
// stopped. The running test matters because device outlasts a stop.
bool DriverDeviceRunning(const std::string& device) {
    bool running = false;
    transact([&](Database& db, bool&) {
        for (const ServiceRecord& r : db) {
            if (r.running && driver_type(r.type) && SameName(r.device, device)) running = true;
        }
        return ERROR_SUCCESS;
    });
    return running;
}

}  // namespace win

using namespace win;

SC_HANDLE OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD) {
    if (!emu::NtFamily()) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    // Null and an empty name mean this machine; another name counts as a remote machine that
    // cannot be reached.
    if (lpMachineName != nullptr && *lpMachineName != '\0') {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    if (lpDatabaseName != nullptr && !SameName(lpDatabaseName, "ServicesActive")) {
        SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
        return nullptr;
    }
    HANDLE handle = InsertHandle(std::make_shared<ServiceManagerObject>());
    if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return reinterpret_cast<SC_HANDLE>(handle);
}

SC_HANDLE CreateServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, LPCSTR lpDisplayName, DWORD,
                         DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
                         LPCSTR lpBinaryPathName, LPCSTR, LPDWORD lpdwTagId, LPCSTR, LPCSTR,
                         LPCSTR) {
    if (!manager_of(hSCManager)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // These checks come before transact because the strings go into the line-based file as they
    // are.
    if (!valid_service_name(lpServiceName) ||
        (lpDisplayName != nullptr && !single_line(lpDisplayName))) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    bool known_type = driver_type(dwServiceType) || dwServiceType == SERVICE_WIN32_OWN_PROCESS ||
                      dwServiceType == SERVICE_WIN32_SHARE_PROCESS;
    if (!known_type || dwStartType > SERVICE_DISABLED || dwErrorControl > SERVICE_ERROR_CRITICAL ||
        lpBinaryPathName == nullptr || *lpBinaryPathName == '\0' ||
        !single_line(lpBinaryPathName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string name = lpServiceName;
    std::string display = lpDisplayName != nullptr ? lpDisplayName : name;
    DWORD error = transact([&](Database& db, bool& changed) {
        // A deleted record still occupies its name until it is purged, so creating the service
        // again fails with a different error than for a live one.
        if (ServiceRecord* r = find(db, name)) {
            return r->deleted ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS;
        }
        // A display name must differ from the names and display names in use, ignoring case. If a
        // service "Foo" shows as "Bar", a new one displayed as "foo" or "BAR" is refused.
        for (const ServiceRecord& r : db) {
            if (SameName(r.display, display) || SameName(r.name, display)) {
                return ERROR_DUPLICATE_SERVICE_NAME;
            }
        }
        ServiceRecord r;
        r.name = name;
        r.display = display;
        r.image = lpBinaryPathName;
        r.type = dwServiceType;
        r.start = dwStartType;
        r.error = dwErrorControl;
        db.push_back(r);
        changed = true;
        return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return nullptr;
    }
    if (lpdwTagId != nullptr) *lpdwTagId = 0;
    return insert_service(name);
}

SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD) {
    if (!manager_of(hSCManager)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!valid_service_name(lpServiceName)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    std::string name;
    DWORD error = transact([&](Database& db, bool&) {
        ServiceRecord* r = find(db, lpServiceName);
        if (r == nullptr) return ERROR_SERVICE_DOES_NOT_EXIST;
        if (r->deleted) return ERROR_SERVICE_MARKED_FOR_DELETE;
        // Takes the stored spelling, which may differ in case from the caller's.
        name = r->name;
        return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return nullptr;
    }
    return insert_service(name);
}

BOOL StartServiceA(SC_HANDLE hService, DWORD, LPCSTR*) {
    return on_service(hService, [](ServiceRecord& r, bool& changed) {
        DWORD error = start_record(r);
        // Saves on success, so that other processes see the driver running.
        changed = error == ERROR_SUCCESS;
        return error;
    });
}

BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
    return on_service(hService, [&](ServiceRecord& r, bool& changed) {
        if (dwControl != SERVICE_CONTROL_STOP && dwControl != SERVICE_CONTROL_INTERROGATE) {
            return ERROR_INVALID_SERVICE_CONTROL;
        }
        // A stopped service fails even for an interrogation, but the caller still gets its status.
        if (!r.running) {
            fill_status(r, lpServiceStatus);
            return ERROR_SERVICE_NOT_ACTIVE;
        }
        if (dwControl == SERVICE_CONTROL_STOP) {
            r.running = false;
            changed = true;
        }
        fill_status(r, lpServiceStatus);
        return ERROR_SUCCESS;
    });
}

BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
    if (lpServiceStatus == nullptr) return finish(ERROR_INVALID_PARAMETER);
    return on_service(hService, [&](ServiceRecord& r, bool&) {
        fill_status(r, lpServiceStatus);
        return ERROR_SUCCESS;
    });
}

// Marks the record and leaves its removal to purge. With this handle open the count is at least 1,
// so the record stays; once the service is stopped and the handles here are closed, it goes. Until
// then OpenServiceA refuses new handles.
BOOL DeleteService(SC_HANDLE hService) {
    return on_service(hService, [](ServiceRecord& r, bool& changed) {
        if (r.deleted) return ERROR_SERVICE_MARKED_FOR_DELETE;
        r.deleted = true;
        changed = true;
        return ERROR_SUCCESS;
    });
}

BOOL CloseServiceHandle(SC_HANDLE hSCObject) {
    // Dropping the last reference to a service runs the ServiceObject destructor, which may remove
    // a deleted record.
    if (!RemoveHandleOfKind(reinterpret_cast<HANDLE>(hSCObject), is_service_kind)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
