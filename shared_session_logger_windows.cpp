// File calls of the record writer on Windows: wide-character paths (a profile folder may have a
// Korean name), LockFileEx for the lock (tried, never waited on) and FlushFileBuffers for
// durability.
#include <windows.h>

#include <atomic>
#include <ctime>
#include <string>

#include "shared_session_logger.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

// The system's text for an error code, in UTF-8, never empty.
std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  std::string result = utf8(text);
  return result.empty() ? "error " + std::to_string(code) : result;
}

std::string last_error() {
  return error_text(GetLastError());
}

HANDLE as_handle(LogFileOps::Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

bool write_all(HANDLE file, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD done = 0;
    if (!WriteFile(file, p, chunk, &done, nullptr)) return false;
    if (done == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    p += done;
    left -= done;
  }
  return true;
}

// The whole file: every writer locks the same range, so the lock works like a lock on the file.
constexpr DWORD WHOLE_LOW = MAXDWORD;
constexpr DWORD WHOLE_HIGH = MAXDWORD;

class WindowsLogFileOps : public LogFileOps {
 public:
  bool exists(const fs::path& file) override {
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // The header goes into a private file that is then renamed into place; the rename fails if
  // the name is already taken, so another process never sees the file without its header.
  void place_with_header(const fs::path& file, const std::string& header) override {
    static std::atomic<unsigned> counter{0};
    const std::wstring temp = file.native() + L".new." + std::to_wstring(GetCurrentProcessId()) +
                              L"." + std::to_wstring(counter++);
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const bool written = write_all(h, header) && FlushFileBuffers(h);
    const bool closed = CloseHandle(h);
    if (!(written && closed) || !MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) {
      DeleteFileW(temp.c_str());
    }
  }

  std::string open_append(const fs::path& file, Handle& handle) override {
    // Others may read and append while the file is open; the lock orders the writers.
    // Read access lets the writer see how the file ends; a file it may only write to is still
    // appended to.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      h = CreateFileW(file.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, share, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) return last_error();
    if (GetFileType(h) != FILE_TYPE_DISK) {
      CloseHandle(h);
      return "not a regular file";
    }
    handle = reinterpret_cast<Handle>(h);
    return {};
  }

  std::string lock(Handle handle) override {
    HANDLE file = as_handle(handle);
    return lock_with_patience([file] {
      OVERLAPPED at{};
      if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, WHOLE_LOW,
                     WHOLE_HIGH, &at)) {
        return std::string();
      }
      const DWORD code = GetLastError();
      return code == ERROR_LOCK_VIOLATION ? std::string(LOCKED_BY_OTHER) : error_text(code);
    });
  }

  std::string size(Handle handle, std::int64_t& bytes) override {
    LARGE_INTEGER n{};
    if (!GetFileSizeEx(as_handle(handle), &n)) return last_error();
    bytes = static_cast<std::int64_t>(n.QuadPart);
    return {};
  }

  std::string read_tail(Handle handle, std::int64_t end, std::size_t count,
                        std::string& tail) override {
    const std::int64_t from = end > std::int64_t(count) ? end - std::int64_t(count) : 0;
    tail.assign(static_cast<std::size_t>(end - from), '\0');
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(from) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(from) >> 32);
    DWORD got = 0;
    if (!ReadFile(as_handle(handle), tail.data(), static_cast<DWORD>(tail.size()), &got, &at)) {
      return last_error();
    }
    tail.resize(got);
    return {};
  }

  // Under the lock, the end of the file is where this row belongs.
  std::string write(Handle handle, const std::string& data) override {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(as_handle(handle), zero, nullptr, FILE_END)) return last_error();
    return write_all(as_handle(handle), data) ? std::string() : last_error();
  }

  std::string sync(Handle handle) override {
    return FlushFileBuffers(as_handle(handle)) ? std::string() : last_error();
  }

  std::string truncate(Handle handle, std::int64_t bytes) override {
    LARGE_INTEGER at{};
    at.QuadPart = bytes;
    if (!SetFilePointerEx(as_handle(handle), at, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(as_handle(handle))) {
      return last_error();
    }
    return {};
  }

  void unlock(Handle handle) override {
    OVERLAPPED at{};
    UnlockFileEx(as_handle(handle), 0, WHOLE_LOW, WHOLE_HIGH, &at);
  }

  std::string close(Handle handle) override {
    return CloseHandle(as_handle(handle)) ? std::string() : last_error();
  }
};

}  // namespace

std::shared_ptr<LogFileOps> system_log_file_ops() {
  return std::make_shared<WindowsLogFileOps>();
}

std::tm local_calendar_time(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}
