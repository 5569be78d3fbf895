// The session log's file calls, any one of them made to fail on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "shared_session_logger.h"

namespace session_log_test {

namespace fs = std::filesystem;

class FaultyOps : public LogFileOps {
 public:
  enum class Op {
    CreateDirectories,
    Place,
    Open,
    Lock,
    Write,
    PartialWrite,
    Sync,
    Truncate,
    Close
  };

  // The next `times` calls of `op` fail with `reason`. A partial write puts part of the text in
  // the file before it fails, as a full disk does: half of it, or all but `short_by` bytes.
  void fail(Op op, int times, std::string reason, std::size_t short_by = 0) {
    op_ = op;
    times_ = times;
    reason_ = std::move(reason);
    short_by_ = short_by;
  }
  void also_fail_truncate() { truncate_fails_ = true; }
  void also_fail_read() { read_fails_ = true; }

  std::string create_directories(const fs::path& dir) override {
    return hit(Op::CreateDirectories) ? reason_ : real_->create_directories(dir);
  }
  bool exists(const fs::path& file) override { return real_->exists(file); }
  // A full disk cannot take the new file holding its header either.
  void place_with_header(const fs::path& file, const std::string& header) override {
    if (!place_fails_) real_->place_with_header(file, header);
  }
  void also_fail_place() { place_fails_ = true; }
  std::string open_append(const fs::path& file, Handle& handle) override {
    return hit(Op::Open) ? reason_ : real_->open_append(file, handle);
  }
  std::string lock(Handle handle) override { return hit(Op::Lock) ? reason_ : real_->lock(handle); }
  std::string size(Handle handle, std::int64_t& bytes) override {
    return real_->size(handle, bytes);
  }
  std::string read_tail(Handle handle, std::int64_t end, std::size_t count,
                        std::string& tail) override {
    if (read_fails_) return "Input/output error";
    return real_->read_tail(handle, end, count, tail);
  }
  std::string write(Handle handle, const std::string& data) override {
    if (hit(Op::Write)) return reason_;
    if (hit(Op::PartialWrite)) {
      const std::size_t kept = short_by_ ? data.size() - short_by_ : data.size() / 2;
      (void)real_->write(handle, data.substr(0, kept));
      return reason_;
    }
    return real_->write(handle, data);
  }
  std::string sync(Handle handle) override {
    const std::string real = real_->sync(handle);
    return hit(Op::Sync) ? reason_ : real;
  }
  std::string truncate(Handle handle, std::int64_t bytes) override {
    return truncate_fails_ ? "truncate refused" : real_->truncate(handle, bytes);
  }
  void unlock(Handle handle) override { real_->unlock(handle); }
  std::string close(Handle handle) override {
    const std::string real = real_->close(handle);
    return hit(Op::Close) ? reason_ : real;
  }

 private:
  bool hit(Op op) {
    if (op != op_ || times_ == 0) return false;
    --times_;
    return true;
  }
  std::shared_ptr<LogFileOps> real_ = system_log_file_ops();
  Op op_ = Op::Open;
  int times_ = 0;
  std::string reason_;
  bool truncate_fails_ = false;
  bool read_fails_ = false;
  bool place_fails_ = false;
  std::size_t short_by_ = 0;
};

}  // namespace session_log_test
