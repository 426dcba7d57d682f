/*
 * Finds a DOS program by name, loads it as a shared object, and runs it against the emulated
 * memory of a Machine. run_program drives the sequence: find_program picks the file, open_image
 * maps it, build_prefix and the optional image bytes fill memory from the kernel's free segment
 * up, and then the entry point is called. The kernel's list of running programs is pushed before
 * that call and popped by unload, so nested runs behave as a stack. Ending normally drops handlers
 * and image, while staying resident hands the image to the kernel and raises the free segment.
 */
#include "dos/loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "dos/kernel.h"
#include "dos/machine.h"
#include "dos/program.h"
#include "image.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

std::string g_folder;

// Falls back to the current directory when the link to the running executable cannot be read.
std::string default_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Files loaded once already: a second load goes through a private copy, so that every load has
// its own statics (two copies of a resident program, a program run twice).
std::set<std::string>& loaded_before() {
    static std::set<std::string> files;
    return files;
}

// dlopen gives back the same handle for a file that is already mapped, so loading one path twice
// would share its statics. Failures throw, and the Image destructor then cleans up whatever was
// stored in it so far.
std::unique_ptr<DosKernel::Image> open_image(const std::string& file) {
    auto image = std::make_unique<DosKernel::Image>();
    std::string path = file;
    // The path is recorded before the load is known to succeed, so a retry after a failed first
    // load also goes through a copy.
    if (!loaded_before().insert(file).second) {
        fs::path dir = fs::temp_directory_path();
        std::string pattern = (dir / "pcdos-XXXXXX.so").string();
        // mkstemps replaces the six X characters in place, and the 3 is the length of the ".so"
        // ending it must leave alone.
        int fd = mkstemps(pattern.data(), 3);
        if (fd < 0) throw std::runtime_error("cannot copy program image " + file);
        close(fd);
        std::error_code ec;
        fs::copy_file(file, pattern, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            fs::remove(pattern, ec);
            throw std::runtime_error("cannot copy program image " + file);
        }
        // Stored before dlopen so that the destructor deletes the copy even when the load fails.
        image->copy = pattern;
        path = pattern;
    }
    image->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!image->handle) {
        const char* why = dlerror();
        throw std::runtime_error("bad program image " + file + ": " + (why ? why : "?"));
    }
    return image;
}

// Fills the 256 bytes at psp:0000. The memory end goes in low byte first, so 0xA000 is stored as
// 00 A0.
void build_prefix(Machine& m, uint16_t psp, uint16_t end, const std::string& tail) {
    std::vector<uint8_t> prefix(256, 0);
    prefix[0] = 0xCD;  // INT 20h
    prefix[1] = 0x20;
    prefix[2] = uint8_t(end);
    prefix[3] = uint8_t(end >> 8);
    // Offset 0x80 holds the length, the text starts at 0x81 and a carriage return closes it. With
    // the longest tail of 126 characters the return lands on 0x81 + 126 = 0xFF, the last byte of
    // the prefix.
    size_t n = std::min<size_t>(tail.size(), 126);
    prefix[0x80] = uint8_t(n);
    std::copy_n(tail.begin(), n, prefix.begin() + 0x81);
    prefix[0x81 + n] = 0x0D;
    m.write_bytes(FarPtr{0, psp}, prefix.data(), prefix.size());
}

}  // namespace

DosKernel::Image::~Image() {
    if (handle) dlclose(handle);
    if (!copy.empty()) {
        std::error_code ec;
        fs::remove(copy, ec);
    }
}

void set_program_folder(const std::string& folder) {
    g_folder = folder;
}

std::string program_folder() {
    return g_folder.empty() ? default_folder() : g_folder;
}

// Returns an empty string when nothing matches. The search is by lower-case name, so the files
// must be named in lower case.
std::string find_program(const std::string& typed) {
    std::string name = lower(typed);
    // The length test keeps a bare ".com" whole. The extensions are tried in this order, so
    // "a.exe.com" becomes "a" but "a.com.exe" becomes "a.com".
    for (const char* ext : {".com", ".exe"})
        if (name.size() > 4 && name.ends_with(ext)) name.resize(name.size() - 4);
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::string folders = program_folder();
    if (const char* path = std::getenv("KIT_DOS_PATH")) folders = folders + ":" + path;
    // Walks the colon-separated folders with the program folder first. In "a::b" the empty middle
    // entry has end equal to at and is skipped.
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        fs::path file = fs::path(folders.substr(at, end - at)) / (name + ".so");
        std::error_code ec;
        if (end > at && fs::is_regular_file(file, ec)) return file.string();
        at = end + 1;
    }
    return {};
}

// The innermost running program, or an empty record when none runs. The reference points into the
// kernel's list, so it must not be held past the end of that program.
const ProgramInfo& this_program() {
    static const ProgramInfo none;
    auto& running = machine().dos().running();
    return running.empty() ? none : running.back();
}

uint16_t first_free_segment(const Machine& m) {
    return const_cast<Machine&>(m).dos().free_segment();
}

namespace {

struct Hooks {
    int last_id = 0;
    std::vector<std::pair<int, ProgramEndHook>> all;
};

Hooks& program_end_hooks() {
    static Hooks hooks;
    return hooks;
}

// Hooks run in the order they were added. A hook must not add or remove hooks, because that would
// change the vector during the loop.
void end_program(const ProgramInfo& info) {
    for (const auto& [id, hook] : program_end_hooks().all) hook(info);
}

}  // namespace

int add_program_end_hook(ProgramEndHook hook) {
    Hooks& h = program_end_hooks();
    h.all.emplace_back(++h.last_id, std::move(hook));
    return h.last_id;
}

void remove_program_end_hook(int id) {
    std::erase_if(program_end_hooks().all, [id](const auto& entry) { return entry.first == id; });
}

int run_program(Machine& m, const std::string& name, const std::string& command_tail) {
    std::string file = find_program(name);
    if (file.empty()) throw std::runtime_error("Bad command or file name: " + name);
    std::unique_ptr<DosKernel::Image> image = open_image(file);
    auto entry = reinterpret_cast<int (*)()>(dlsym(image->handle, "kit_dos_program_main"));
    if (!entry) throw std::runtime_error("bad program image " + file + ": no entry point");
    using ImageFn = const unsigned char* (*)(size_t*);
    auto image_fn = reinterpret_cast<ImageFn>(dlsym(image->handle, "kit_dos_program_image"));

    DosKernel& dos = m.dos();
    uint16_t psp = dos.free_segment();
    uint16_t end = DosKernel::kMemoryTop;
    // Asks for at least 0x20 paragraphs, 512 bytes, which also keeps end - psp from going below
    // zero further down.
    if (psp + 0x20 > end) throw std::runtime_error("Program too big to fit in memory");
    build_prefix(m, psp, end, command_tail);
    if (image_fn) {
        size_t n = 0;
        const unsigned char* bytes = image_fn(&n);
        // Paragraphs times 16, less the prefix: with psp 0x1000 and end 0xA000 this is 0x90000 -
        // 0x100 = 0x8FF00 bytes.
        size_t room = (size_t(end - psp) << 4) - 0x100;
        if (n > room) throw std::runtime_error("Program too big to fit in memory");
        m.write_bytes(FarPtr{0x100, psp}, bytes, n);
    }

    ProgramInfo info;
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    info.name = upper;
    info.psp = psp;
    info.memory_end = end;
    info.command_tail = command_tail;
    // From here on this_program() names this program, and each way out must go through unload. The
    // checks that throw stand above, where there is nothing to undo.
    dos.running().push_back(info);

    ProgramEnd ending;
    // Removes the handlers above the first kept paragraphs, up to the memory end. This has to
    // happen while the image is still loaded, since a handler's code may lie in it.
    auto unload = [&](uint16_t kept) {
        uint32_t from = (uint32_t(psp) + kept) << 4;
        m.remove_handlers(from, uint32_t(end) << 4);
        dos.running().pop_back();
    };
    try {
        ending.code = entry();
    } catch (const ProgramEnd& e) {
        ending = e;
    } catch (...) {
        // Script end, window close and faults pass through here too, so the hooks still run before
        // the exception goes on to the caller.
        end_program(info);
        unload(0);
        throw;
    }
    if (ending.resident) {
        // Keeps at least 6 paragraphs and at most what the program had. With psp 0x1000 and kept
        // 0x20, the next program loads at 0x1020.
        uint16_t kept = std::max<uint16_t>(ending.paragraphs, 6);
        kept = std::min<uint16_t>(kept, uint16_t(end - psp));
        unload(kept);
        dos.set_free_segment(uint16_t(psp + kept));
        // Handlers in the kept part can still call into the image, so it must outlive this
        // function. The end hooks are not run for a resident program.
        dos.keep_image(std::move(image));
    } else {
        end_program(info);
        unload(0);
    }
    // An exit code is one byte: 256 becomes 0 and -1 becomes 255.
    int code = ending.code & 0xFF;
    dos.set_last_exit_code(code);
    return code;
}

}  // namespace dos
