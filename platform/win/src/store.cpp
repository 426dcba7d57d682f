/*
 * Provides file access and name comparison for state that several processes share. A writer is
 * expected to hold a FileLock from its read to its ReplaceFile, since replacing alone does not
 * stop two writers from losing each other's changes. Failures come back as return values or
 * through held(), not as the errors of the system calls.
 */
#include "store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace win {

namespace fs = std::filesystem;

namespace {

// O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would hold the
// lock after this process lets go.
int open_lock_file(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return content.str();
}

// "a\n\nb" gives "a", "" and "b"; a final LF adds no empty line. After an unterminated last line
// pos is one past the size, which the first check allows for.
bool NextLine(std::string_view content, std::size_t& pos, std::string_view& line) {
    if (pos >= content.size()) return false;
    std::size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    return true;
}

bool ReplaceFile(const fs::path& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path temporary = path;
    // The process id keeps processes apart, and staying in the same folder lets rename replace the
    // file in one step.
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Flushing brings out write errors while the old file is still in place.
        out.flush();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

void SetAside(const fs::path& path) {
    std::error_code ec;
    // Takes the first free number, so earlier copies survive.
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = path;
        aside += ".corrupt-" + std::to_string(n);
        if (fs::exists(aside, ec)) continue;
        fs::rename(path, aside, ec);
        if (!ec) {
            std::fprintf(stderr, "%s could not be read; kept as %s\n", path.c_str(), aside.c_str());
        }
        return;
    }
}

FileLock::FileLock(const fs::path& path, bool wait) : fd_(open_lock_file(path)) {
    if (fd_ < 0) return;
    int result;
    do {
        // A signal can interrupt the wait, hence the retry on EINTR.
        result = ::flock(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock; the lock file itself stays.
    if (fd_ >= 0) ::close(fd_);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // toupper needs a value in the unsigned char range, and char may be negative.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace win
