/*
 * POSIX helpers for writing files whole. Replace writes to a mkstemp file beside the target, syncs
 * it, renames it over the target and then syncs the folder. WriteThrough first follows symbolic
 * links, then replaces a regular file, writes into a device or pipe, or refuses anything else.
 * ReplaceFile replaces the path's own entry, and RemoveStaleTemporaries deletes leftover
 * temporaries that match Replace's naming. EnsurePrivateDirectory vetting a folder and FileLock's
 * flock complete the set.
 */
#include "host/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace kestgagv {

namespace {

// This reads errno through strerror, so callers build the message before anything else can change
// errno.
std::string Why(const std::string& path, const char* what) {
  return path + ": " + what + " (" + std::strerror(errno) + ")";
}

// Examples: "a.txt" gives ".", "/a" gives "/", and "d/e/f" gives "d/e".
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A write may take only part of the buffer, so the loop continues from `done`. EINTR retries, and
// a zero-byte write counts as failure so the loop cannot spin.
bool WriteAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `content` to a temporary file beside `path` and renames it over `path`; the file
// takes `mode` where given, else stays private (0600).
bool Replace(const std::string& path, std::string_view content, std::string* error,
             std::optional<mode_t> mode) {
  // mkstemp opens with O_EXCL and mode 0600: the name is new and ours alone.
  std::string pattern = path + ".XXXXXX";
  // mkstemp rewrites the trailing Xs in place, so it needs a writable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    *error = Why(path, "cannot be written");
    return false;
  }
  const std::string temp(name.data());
  if (mode) ::fchmod(fd, *mode);
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  // close may overwrite errno, so the write or fsync error is kept for the message.
  const int savedErrno = errno;
  ::close(fd);
  if (!written) {
    errno = savedErrno;
    *error = Why(temp, "write failed");
    ::unlink(temp.c_str());
    return false;
  }
  // rename swaps the directory entry in one step: readers see the old file or the new one, and a
  // symlink at `path` is itself replaced.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    *error = Why(path, "cannot be replaced");
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with its folder.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Where a chain of symbolic links from `path` ends (a path that may not exist yet); `path`
// itself when it is no link. False when the chain loops or runs longer than the system allows.
bool EndOfLinks(const std::string& path, std::string* end) {
  *end = path;
  std::string at = path;
  // The chain is cut off after 40 hops.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *end = at;
      return true;
    }
    // A link's st_size is its target's length; 255 is used when it reports 0. The extra byte lets
    // a filled buffer reveal truncation.
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return false;
    const std::string link(buf.data(), static_cast<std::size_t>(n));
    // A relative target is resolved against the link's folder: "out" linking to "x/y" becomes
    // "./x/y".
    at = link.front() == '/' ? link : FolderOf(at) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

std::string FollowLinks(const std::string& path) {
  std::string end;
  // On failure `end` still holds `path`, which is what the caller gets.
  EndOfLinks(path, &end);
  return end;
}

bool WriteThrough(const std::string& path, std::string_view content, std::string* error,
                  bool privateFile) {
  std::string target;
  if (!EndOfLinks(path, &target)) {
    *error = Why(path, "its links cannot be followed");
    return false;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *error = Why(target, "cannot be examined");
      return false;
    }
    // The umask can only be read by setting it, so it is restored at once. With mask 022, a new
    // shared file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return Replace(target, content, error,
                   privateFile ? std::nullopt : std::optional<mode_t>(0666 & ~mask));
  }
  // All permission bits, including setuid and sticky, carry over to the replacement.
  if (S_ISREG(st.st_mode)) return Replace(target, content, error, st.st_mode & 07777);
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    // A device or a pipe stays what it is (`-o /dev/null` throws the output away): written
    // into, never replaced by a regular file.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      *error = Why(target, "cannot be written");
      return false;
    }
    const bool written = WriteAll(fd, content);
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
      errno = savedErrno;
      *error = Why(target, "write failed");
    }
    return written;
  }
  *error = target + (S_ISDIR(st.st_mode) ? ": is a folder" : ": is no file to write to");
  return false;
}

bool ReplaceFile(const std::string& path, std::string_view content, std::string* error,
                 bool keepMode) {
  std::optional<mode_t> mode;
  struct stat old {};
  // lstat means a symlink at `path` supplies no mode, so the new file stays at mkstemp's 0600.
  if (keepMode && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  }
  return Replace(path, content, error, mode);
}

void RemoveStaleTemporaries(const std::string& path, double seconds) {
  const std::string folder = FolderOf(path);
  const auto slash = path.find_last_of('/');
  // For "settings.ini" the base is "settings.ini.", which matches "settings.ini.a1B2c3".
  const std::string base = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // mkstemp's six characters, letters and digits.
    if (name.size() != base.size() + 6 || name.compare(0, base.size(), base) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
      continue;
    }
    const std::string full = folder + "/" + name;
    struct stat st {};
    // Only regular files owned by the effective user and at least `seconds` old are removed. A
    // temporary written 30 seconds ago survives the default of 60, which spares one still in use.
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        static_cast<double>(now - st.st_mtime) < seconds) {
      continue;
    }
    ::unlink(full.c_str());
  }
  ::closedir(dir);
}

bool EnsurePrivateDirectory(const std::string& dir, std::string* error) {
  // An existing entry is accepted here and vetted below; lstat makes a symlink to a folder fail.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = Why(dir, "cannot be created");
    return false;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    *error = Why(dir, "cannot be examined");
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    *error = dir + ": is a symbolic link, not a folder of this user's own";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = dir + ": is not a folder";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    *error = dir + ": belongs to another user";
    return false;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    *error = dir + ": others may write to it";
    return false;
  }
  return true;
}

FileLock::FileLock(const std::string& path) {
  // O_NOFOLLOW makes open fail on a symlink at the lock path, leaving locked() false.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  // flock blocks until the other holder releases the lock and is retried on EINTR. Any other error
  // leaves the object unlocked.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace kestgagv
