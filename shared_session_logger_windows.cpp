// File calls of the record writer on Windows: wide-character paths (a profile folder may have a
// Korean name), LockFileEx for the lock (tried, never waited on) and FlushFileBuffers for
// durability.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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

// Opens a record file for appending, creating it when missing. Others may read and append while
// it is open; the lock orders the writers. Read access lets the writer see how the file ends; a
// file it may only write to is still appended to.
HANDLE open_record(const fs::path& file, DWORD flags) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  flags |= FILE_ATTRIBUTE_NORMAL;
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                         flags, nullptr);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    h = CreateFileW(file.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_ALWAYS,
                    flags, nullptr);
  }
  return h;
}

// Whether the name is a link (the attributes of a link are its own, never its target's).
bool names_a_link(const fs::path& file) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(file.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         IsReparseTagNameSurrogate(found.dwReserved0);
}

// Where a link points, as it holds it (its print name, else its substitute name); empty when it
// cannot be read. The reparse data is read by offsets, so no driver kit header is needed.
std::wstring link_target(const fs::path& file) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h = CreateFileW(file.c_str(), 0, share, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::vector<unsigned char> data(16 * 1024);
  DWORD got = 0;
  const bool read = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                    static_cast<DWORD>(data.size()), &got, nullptr);
  CloseHandle(h);
  if (!read || got < 16) return {};
  auto word = [&](std::size_t at) {
    unsigned short v = 0;
    std::memcpy(&v, data.data() + at, sizeof v);
    return static_cast<std::size_t>(v);
  };
  ULONG tag = 0;
  std::memcpy(&tag, data.data(), sizeof tag);
  // After the tag and lengths: the names' offsets and lengths in bytes, then (for a symbolic
  // link only) a flags word, then the names.
  const std::size_t names = tag == IO_REPARSE_TAG_SYMLINK ? 20 : 16;
  auto name = [&](std::size_t offset, std::size_t length) {
    if (names + offset + length > got || length % 2) return std::wstring();
    std::wstring text(length / 2, L'\0');
    std::memcpy(text.data(), data.data() + names + offset, length);
    return text;
  };
  std::wstring target = name(word(12), word(14));
  if (target.empty()) target = name(word(8), word(10));
  if (target.rfind(L"\\??\\", 0) == 0) target.erase(0, 4);
  return target;
}

// Why a record file that is a link is not written, naming where the link points.
std::string link_refusal(const fs::path& file) {
  const std::wstring target = link_target(file);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE pointed = CreateFileW(file.c_str(), 0, share, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool dangling = pointed == INVALID_HANDLE_VALUE;
  if (!dangling) CloseHandle(pointed);
  return "a link to '" + (target.empty() ? std::string("?") : utf8(target)) + "'" +
         (dangling ? " (which does not exist)" : "") +
         "; records are never written through a link, so no other file grows";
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
  // the name is already taken (a link at it included), so another process never sees the file
  // without its header and nothing is made through a link.
  void place_with_header(const fs::path& file, const std::string& header) override {
    static std::atomic<unsigned> counter{0};
    const std::wstring temp = file.native() + L".new." + std::to_wstring(GetCurrentProcessId()) +
                              L"." + std::to_wstring(counter++);
    // A new file only, and never through a link put in the temporary name's place.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
      DeleteFileW(temp.c_str());  // left behind by a crashed process of the same id
      h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) return;
    const bool written = write_all(h, header) && FlushFileBuffers(h);
    const bool closed = CloseHandle(h);
    if (!(written && closed) || !MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) {
      DeleteFileW(temp.c_str());
    }
  }

  std::string open_append(const fs::path& file, Handle& handle) override {
    // A record file that is a link (a symbolic link, a junction) is opened as itself, not
    // followed, and refused: its rows would grow whatever file it points to and reach no reader
    // of the records (the folder may be a link). Other reparse points (a cloud folder's
    // placeholder files) are files of the user's own and are opened as usual.
    HANDLE h = open_record(file, FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE) {
      const std::string reason = last_error();
      return names_a_link(file) ? link_refusal(file) : reason;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      CloseHandle(h);
      if (IsReparseTagNameSurrogate(tag.ReparseTag)) return link_refusal(file);
      h = open_record(file, 0);
      if (h == INVALID_HANDLE_VALUE) return last_error();
    }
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
