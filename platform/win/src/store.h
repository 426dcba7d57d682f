// Files of the emulated Windows' state: whole-file reads, atomic replacement, set-aside copies
// and a lock between processes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace win {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// The line of content that starts at pos, without its LF or CR LF, and pos moved past it;
// false at the end of content.
bool NextLine(std::string_view content, std::size_t& pos, std::string_view& line);

// Writes a temporary file beside path and renames it over path. On failure error, when given,
// takes the errno of the step that failed.
bool ReplaceFile(const std::filesystem::path& path, const std::string& content,
                 int* error = nullptr);

// Renames a file that cannot be parsed to path + ".corrupt-N" and says so on stderr.
void SetAside(const std::filesystem::path& path);

// An exclusive lock on a lock file, held for the object's life. It waits for another holder
// to let go, or with wait false fails at once (held() false).
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& path, bool wait = true);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Case-insensitive comparison of ASCII names, as Windows compares names.
bool SameName(std::string_view a, std::string_view b);
std::string Upper(std::string text);

}  // namespace win
