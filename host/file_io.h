// Files the library and its hosts keep on disk, written so that a second process or another
// local user can neither tear them nor redirect them through a symlink.
#pragma once

#include <string>
#include <string_view>

namespace kestgagv {

// Writes `content` to a unique temporary file beside `path`, flushes it to disk and renames it
// over `path`. A symlink standing at `path` is replaced, never followed. False with `error`.
// With `keepMode`, the new file takes the mode of the regular file it replaces.
bool ReplaceFile(const std::string& path, std::string_view content, std::string* error,
                 bool keepMode = false);

// Writes a file a person named, as they mean it: a regular file (or none yet) is replaced as
// ReplaceFile replaces it, keeping the mode of the file it replaces (a new one is private with
// `privateFile`, else as the umask leaves it); a symbolic link is written through to its target
// (a dangling one creates it); a character device or a FIFO is written into, never replaced. A
// folder or a block device is refused. False with `error`.
bool WriteThrough(const std::string& path, std::string_view content, std::string* error,
                  bool privateFile = false);

// Where the symbolic links from `path` lead (`path` itself when it is none, or they loop).
std::string FollowLinks(const std::string& path);

// Removes the temporary files ReplaceFile left beside `path` in runs killed before their
// rename: ours by name (PATH.XXXXXX) and owner, and older than `seconds`.
void RemoveStaleTemporaries(const std::string& path, double seconds = 60);

// Makes `dir` a folder of this user's own: created with mode 0700 when missing; an existing one
// must be a real folder (no symlink), owned by this user and not writable by others.
bool EnsurePrivateDirectory(const std::string& dir, std::string* error);

// An advisory lock on `path` (created when missing), held for the object's life; savers of one
// file take the same lock file, so they take turns.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace kestgagv
