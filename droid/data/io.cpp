/*
 * Implements path arithmetic and file operations on POSIX calls. A path goes through sysPath to
 * its system form before a call, mostly by way of onPath, openPath or query, and errno carries the
 * cause of a failure back to the caller. File's methods mostly answer a failure with false, 0 or
 * an empty list, while the Files functions mostly throw, using throwNio for named conditions and
 * throwIoError for the rest. As errno is overwritten by later calls, it is read or saved straight
 * after the call that failed.
 */
#include "droid/data/io.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "droid/lang/exceptions.h"
#include "droid/lang/paths.h"
#include "droid/lang/unicode.h"

namespace droid {
namespace {

// Folders and files are open to their owner only; a folder also needs the execute bit to be
// entered.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr size_t kChunk = 65536;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t prefixLength(const std::string& s) { return !s.empty() && isSeparator(s[0]) ? 1 : 0; }

// The system form of a path, or false (errno EINVAL) when it cannot be named.
bool sysPath(const std::string& path, std::string& out) {
  // A C string ends at its first zero byte, so without this test the call would act on a shorter
  // path than the one given.
  if (path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  out = core::longPath(path);
  return true;
}

int lstatPath(const std::string& path, struct stat* st) {
  std::string sys;
  if (!sysPath(path, sys)) return -1;
  return ::lstat(sys.c_str(), st);
}

// Runs a path call on the system form of the path; -1 with EINVAL for a path
// that cannot be named.
template <typename Call>
int onPath(const std::string& path, Call call) {
  std::string sys;
  if (!sysPath(path, sys)) return -1;
  return call(sys.c_str());
}

// Both paths are converted before the call, so nothing happens on disk when either cannot be
// named.
template <typename Call>
int onPaths(const std::string& a, const std::string& b, Call call) {
  std::string sa, sb;
  if (!sysPath(a, sa) || !sysPath(b, sb)) return -1;
  return call(sa.c_str(), sb.c_str());
}

// Owns one descriptor and closes it on every way out, including exceptions. A negative number
// means that opening failed and is never closed.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and returns close's own result.
  int close() {
    int rc = ::close(fd_);
    // The number is forgotten even when close fails, so the destructor cannot close a descriptor
    // that has since been given to another file.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Repeats a read interrupted by a signal. It may deliver fewer bytes than asked; 0 is the end of
// the file and a negative result leaves the cause in errno.
ssize_t readSome(int fd, uint8_t* buffer, size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// write may take only part of the data, so the loop moves on by what was accepted until nothing is
// left.
bool writeAll(int fd, const uint8_t* data, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

[[noreturn]] void throwNio(const char* name, const std::string& detail) {
  throw IOException(std::string("java.nio.file.") + name + ": " + detail);
}

// Copies the regular file src over dst (created 0600, or replaced when
// `replace`) with its last-write time; failures are reported under `operation`.
void copyFile(const std::string& src, const std::string& dst, bool replace,
              const std::string& operation) {
  const std::string detail = src + " -> " + dst;
  Fd in(detail::openPath(src, O_RDONLY));
  if (in.get() < 0) detail::throwIoError(operation, detail, errno);
  struct stat inStat;
  if (::fstat(in.get(), &inStat) != 0) detail::throwIoError(operation, detail, errno);
  // A folder can be opened for reading, so it is turned away here, before the destination is
  // created.
  if (S_ISDIR(inStat.st_mode)) detail::throwIoError(operation, detail, EISDIR);

  // The destination is opened without O_TRUNC because it may be the source itself, which shows
  // only after the comparison below. Without replace, O_EXCL makes the existence test and the
  // creation one step.
  Fd out(detail::openPath(dst, O_WRONLY | O_CREAT | (replace ? 0 : O_EXCL)));
  if (out.get() < 0) {
    if (errno == EEXIST) throwNio("FileAlreadyExistsException", dst);
    detail::throwIoError(operation, detail, errno);
  }
  // Device and inode together identify a file, so the source is also recognised through a hard or
  // symbolic link.
  struct stat outStat;
  if (::fstat(out.get(), &outStat) != 0) detail::throwIoError(operation, detail, errno);
  // A file copied onto itself stays as it is (truncating it would lose it).
  if (outStat.st_dev == inStat.st_dev && outStat.st_ino == inStat.st_ino) return;

  // From here on failures are recorded rather than thrown, so that the clean-up at the end runs
  // and cannot overwrite the first cause.
  int failure = 0;
  if (::ftruncate(out.get(), 0) != 0) failure = errno;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk]);
  while (failure == 0) {
    ssize_t n = readSome(in.get(), buffer.get(), kChunk);
    if (n < 0) failure = errno;
    if (n <= 0) break;
    if (!writeAll(out.get(), buffer.get(), static_cast<size_t>(n))) failure = errno;
  }
  if (failure == 0) {
    // Set after the last write, since writing would move the modification time again. UTIME_OMIT
    // leaves the access time alone.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = inStat.st_mtim;
    ::futimens(out.get(), times);
    // Some file systems report a failed write only on close, so its result counts as part of the
    // copy.
    if (out.close() != 0) failure = errno;
  }
  if (failure != 0) {
    // A half-written copy is not left behind.
    onPath(dst, [](const char* p) { return ::unlink(p); });
    detail::throwIoError(operation, detail, failure);
  }
}

// Removes the children of the open folder dirFd (owned), then returns; links
// are removed as links, never entered.
void removeChildren(int dirFd, const std::string& dirPath) {
  // On success the stream takes over the descriptor and the guard closes both; only on failure
  // must it be closed by hand. The children then stay, and removing the folder itself reports what
  // is left.
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, ::closedir);
  // The names are gathered before anything is deleted, because changing a folder while reading it
  // may skip or repeat entries.
  std::vector<std::string> names;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  // Entries are reached relative to the open folder, so the work stays in that folder even if its
  // path is renamed meanwhile; the text path serves for messages only.
  const int fd = ::dirfd(dir);
  for (const std::string& name : names) {
    const std::string childPath = File(dirPath, name).path;
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    int flags = 0;
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW makes the open fail if the entry has turned into a link since it was examined.
      // If it fails for any reason, removal is still tried, which works for an empty folder.
      int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) removeChildren(child, childPath);
      flags = AT_REMOVEDIR;
    }
    if (::unlinkat(fd, name.c_str(), flags) != 0) {
      int code = errno;
      // The entry has vanished or is no longer a folder. Anything that remains shows up when the
      // parent is removed.
      if (code == ENOENT || code == ENOTDIR) continue;
      if (code == ENOTEMPTY || code == EEXIST) throwNio("DirectoryNotEmptyException", childPath);
      detail::throwIoError("delete", childPath, code);
    }
  }
}

}  // namespace

// Turns each run of slashes and backslashes into one '/' and drops a trailing one, except for the
// root: "a//b/" gives "a/b" and "//" gives "/". Empty text stays empty, and "." and ".." are kept.
std::string normalizePath(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isSeparator(c)) {
      if (out.empty() || out.back() != '/') out += '/';
    } else {
      out += c;
    }
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Joins the two with one separator. An empty parent means the root, so "x" gives "/x", and an
// absolute child is still placed below the parent: "/a" and "/b" give "/a/b". Parts such as ".."
// are not resolved.
File::File(const std::string& parent, const std::string& child) {
  if (parent.empty()) {
    path = normalizePath("/" + child);
    return;
  }
  std::string p = normalizePath(parent);
  std::string c = normalizePath(child);
  size_t lead = 0;
  while (lead < c.size() && c[lead] == '/') ++lead;
  c.erase(0, lead);
  if (c.empty()) {
    path = p;
  } else if (p.back() == '/') {
    path = p + c;
  } else {
    path = p + '/' + c;
  }
}

std::string File::getName() const {
  size_t j = path.find_last_of("/\\");
  if (j != std::string::npos) return path.substr(j + 1);
  return path.substr(prefixLength(path));
}

// The root is its own case: the parent of "/a/b" is "/a", that of "/a" is "/", and both "/" and a
// bare name have none, given as empty text. Loops that climb upwards end on that empty text.
std::string File::getParent() const {
  const size_t p = prefixLength(path);
  size_t j = path.find_last_of("/\\");
  if (j != std::string::npos && j >= p) return path.substr(0, j);
  if (p > 0 && p < path.size()) return path.substr(0, p);
  return std::string();
}

File File::getParentFile() const { return File(getParent()); }

// Works on the text alone: "/a/./b/../c" gives "/a/c" whether or not these exist, and links are
// not followed. An empty path stands for the working folder; if that cannot be found, the path
// comes back unchanged.
std::string File::getAbsolutePath() const {
  std::string text = path.empty() ? std::string(".") : path;
  std::string full;
  if (!isSeparator(text[0])) {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return path;
    full = cwd;
    ::free(cwd);
    full += '/';
  }
  full += text;
  // Lexical resolution of "." and ".." ("/.." stays at the root).
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < full.size()) {
    size_t j = i;
    while (j < full.size() && !isSeparator(full[j])) ++j;
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? std::string("/") : out;
}

// Compares normalized texts without touching the disk: "a//b" equals "a/b", but "a/./b" does not,
// nor does a relative path equal its absolute form.
bool File::operator==(const File& other) const {
  return normalizePath(path) == normalizePath(other.path);
}

bool File::exists() const { return detail::query(path).exists; }

bool File::isDirectory() const {
  detail::FileInfo info = detail::query(path);
  return info.exists && info.directory;
}

// Whatever exists and is not a folder counts, devices and pipes included.
bool File::isFile() const {
  detail::FileInfo info = detail::query(path);
  return info.exists && !info.directory;
}

long long File::length() const {
  detail::FileInfo info = detail::query(path);
  return info.exists && !info.directory ? static_cast<long long>(info.size) : 0;
}

long long File::lastModified() const {
  detail::FileInfo info = detail::query(path);
  return info.exists ? info.modifiedMs : 0;
}

// Negative times are refused, so the division and remainder below are never negative: 1500 ms
// becomes 1 s and 500000000 ns.
bool File::setLastModified(long long ms) const {
  if (ms < 0) throw IllegalArgumentException("Negative time");
  if (path.empty()) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(ms / 1000);
  times[1].tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  return onPath(path, [&](const char* p) { return ::utimensat(AT_FDCWD, p, times, 0); }) == 0;
}

// Creates one level and is false if the name already exists. createDirectories reads the errno
// this leaves behind.
bool File::mkdir() const {
  if (path.empty()) return false;
  return onPath(path, [](const char* p) { return ::mkdir(p, kFolderMode); }) == 0;
}

// True only when this call created the folder, so an existing one gives false. With only "/a"
// present, "/a/b/c" fails at first, the recursion creates "/a/b", and then the last level is tried
// again.
bool File::mkdirs() const {
  if (!path.empty()) {
    if (exists()) return false;
    if (mkdir()) return true;
  }
  File absolute(getAbsolutePath());
  File parent = absolute.getParentFile();
  if (parent.path.empty()) return false;
  // The second test covers a parent that was there already, for which mkdirs itself is false.
  if (parent.mkdirs() || parent.exists()) return absolute.mkdir();
  return false;
}

bool File::createNewFile() const {
  // O_EXCL lets the system test and create in one step, so of several callers just one gets true.
  int fd = detail::openPath(path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) {
    int code = errno;
    if (code == EEXIST) return false;
    throw IOException(detail::fileReason(code));
  }
  ::close(fd);
  return true;
}

// An existing destination file is replaced. A move to another file system is not attempted and
// gives false.
bool File::renameTo(const File& dest) const {
  if (path.empty() || dest.path.empty()) return false;
  return onPaths(path, dest.path, [](const char* a, const char* b) { return ::rename(a, b); }) == 0;
}

// lstat looks at the link itself, so a link to a folder is unlinked and its target stays. A folder
// goes only when it is empty.
bool File::remove() const {
  if (path.empty()) return false;
  struct stat st;
  if (lstatPath(path, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return onPath(path, [](const char* p) { return ::rmdir(p); }) == 0;
  return onPath(path, [](const char* p) { return ::unlink(p); }) == 0;
}

// The order is that of the file system, not sorted. An empty result can mean an empty folder, a
// missing one or one that cannot be opened; Files::list tells some of these apart.
std::vector<std::string> File::list() const {
  std::vector<std::string> names;
  std::string sys;
  if (path.empty() || !sysPath(path, sys)) return names;
  DIR* dir = ::opendir(sys.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

std::vector<File> File::listFiles() const {
  std::vector<File> files;
  for (const std::string& name : list()) files.emplace_back(path, name);
  return files;
}

// Unlike File::length, this throws for a missing file and gives a folder the size the system
// reports.
long long Files::size(const File& f) {
  detail::FileInfo info = detail::query(f.path);
  if (f.path.empty() || !info.exists) throwNio("NoSuchFileException", f.path);
  return static_cast<long long>(info.size);
}

std::vector<File> Files::list(const File& dir) {
  detail::FileInfo info = detail::query(dir.path);
  if (dir.path.empty() || !info.exists) throwNio("NoSuchFileException", dir.path);
  if (!info.directory) throwNio("NotDirectoryException", dir.path);
  return dir.listFiles();
}

void Files::copy(const File& src, const File& dst, bool replace) {
  copyFile(src.path, dst.path, replace, "copy");
}

void Files::move(const File& src, const File& dst, bool replace, bool atomic) {
  const std::string detail = src.path + " -> " + dst.path;
  int rc;
  // A plain rename replaces an existing target in one step, so an atomic move replaces it whatever
  // the replace argument says.
  if (atomic || replace) {
    rc = onPaths(src.path, dst.path, [](const char* a, const char* b) { return ::rename(a, b); });
  } else {
    struct stat st;
    if (!dst.path.empty() && lstatPath(dst.path, &st) == 0) {
      throwNio("FileAlreadyExistsException", dst.path);
    }
    rc = onPaths(src.path, dst.path, [](const char* a, const char* b) {
      // A target may appear after the check above; the no-replace flag makes the system refuse it
      // then, with EEXIST.
      int r = ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE);
      if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames: a hard link cannot replace
        // either, and folders (which cannot be linked) were checked above.
        struct stat s;
        if (::lstat(a, &s) == 0 && !S_ISDIR(s.st_mode)) {
          if (::link(a, b) != 0) return -1;
          return ::unlink(a);
        }
        r = ::rename(a, b);
      }
      return r;
    });
  }
  if (rc == 0) return;
  // Saved at once, as the calls below can change it.
  int code = errno;
  if (code == EEXIST && !replace && !atomic) throwNio("FileAlreadyExistsException", dst.path);
  // A rename cannot cross file systems, so a file is copied and then its source deleted, which is
  // not atomic. Folders are not carried over this way and end in the general error below.
  if (code == EXDEV) {
    if (atomic) throwNio("AtomicMoveNotSupportedException", detail);
    struct stat st;
    if (lstatPath(src.path, &st) == 0 && !S_ISDIR(st.st_mode)) {
      copyFile(src.path, dst.path, replace, "move");
      if (onPath(src.path, [](const char* p) { return ::unlink(p); }) != 0) {
        detail::throwIoError("move", detail, errno);
      }
      return;
    }
  }
  detail::throwIoError("move", detail, code);
}

bool Files::deleteIfExists(const File& f) {
  if (f.path.empty()) return false;
  struct stat st;
  if (lstatPath(f.path, &st) != 0) return false;
  int rc = S_ISDIR(st.st_mode) ? onPath(f.path, [](const char* p) { return ::rmdir(p); })
                               : onPath(f.path, [](const char* p) { return ::unlink(p); });
  if (rc == 0) return true;
  int code = errno;
  // The file disappeared between the look and the removal, which counts as not having existed.
  if (code == ENOENT || code == ENOTDIR) return false;
  if (code == ENOTEMPTY || code == EEXIST) throwNio("DirectoryNotEmptyException", f.path);
  detail::throwIoError("delete", f.path, code);
}

bool Files::deleteRecursively(const File& f) {
  if (f.path.empty()) return false;
  struct stat st;
  if (lstatPath(f.path, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    int fd = onPath(f.path, [](const char* p) {
      return ::open(p, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
    // If the folder could not be opened, the final removal still decides: it succeeds on an empty
    // folder and otherwise throws.
    if (fd >= 0) removeChildren(fd, f.path);
  }
  return deleteIfExists(f);
}

// An existing folder is a success, unlike in mkdirs, while a file of that name throws. Missing
// parents are created first, from the top down.
void Files::createDirectories(const File& dir) {
  if (!dir.path.empty()) {
    detail::FileInfo info = detail::query(dir.path);
    if (info.exists && info.directory) return;
    if (info.exists) throwNio("FileAlreadyExistsException", dir.path);
  }
  File absolute(dir.getAbsolutePath());
  File parent = absolute.getParentFile();
  if (!parent.path.empty() && !parent.isDirectory()) createDirectories(parent);
  if (absolute.mkdir()) return;
  // errno must be saved before isDirectory makes its own system call. EEXIST with a folder in
  // place means someone else created it meanwhile, which is as good.
  int code = errno;
  if (code == EEXIST && absolute.isDirectory()) return;
  detail::throwIoError("createDirectories", dir.path, code);
}

std::vector<uint8_t> Files::readAllBytes(const File& f) {
  Fd fd(detail::openPath(f.path, O_RDONLY));
  if (fd.get() < 0) detail::throwIoError("read", f.path, errno);
  std::vector<uint8_t> bytes;
  struct stat st;
  // The size is only a hint for reserving memory. Reading goes on to the end of the file, so one
  // that grows or reports size 0 is still read in full.
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.reserve(static_cast<size_t>(st.st_size));
  }
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk]);
  for (;;) {
    ssize_t n = readSome(fd.get(), buffer.get(), kChunk);
    if (n < 0) detail::throwIoError("read", f.path, errno);
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer.get(), buffer.get() + n);
  }
  return bytes;
}

std::string Files::readString(const File& f) {
  std::vector<uint8_t> bytes = readAllBytes(f);
  // Accepted only when reading the bytes as outside text leaves them as they
  // are: well-formed UTF-8 without surrogate patterns.
  std::string text = jstr::fromUtf8Bytes(bytes);
  // The comparison covers the lengths too, so a conversion that adds or drops bytes is noticed as
  // well.
  if (!std::equal(text.begin(), text.end(), bytes.begin(), bytes.end(),
                  [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; })) {
    throw IOException("java.nio.charset.MalformedInputException: Input length = 1");
  }
  return text;
}

namespace detail {

std::string fileReason(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return "No such file or directory";
    case EACCES:
    case EPERM:
    case EISDIR:
      return "Access is denied";
    default:
      return core::lastErrorText(code);
  }
}

// The code is passed in rather than read from errno, so callers can report a cause saved earlier.
// A missing path gets its own exception type, whose message leaves out the operation.
void throwIoError(const std::string& operation, const std::string& detail, int code) {
  if (code == ENOENT || code == ENOTDIR) {
    throw FileNotFoundException(detail + " (" + fileReason(code) + ")");
  }
  throw IOException(operation + " " + detail + ": " + fileReason(code));
}

// Follows links, so a link with a missing target does not exist here. Any failure, denied access
// included, returns the fresh record, which callers take as a missing file.
FileInfo query(const std::string& path) {
  FileInfo info;
  struct stat st;
  if (path.empty() || onPath(path, [&](const char* p) { return ::stat(p, &st); }) != 0) {
    return info;
  }
  info.exists = true;
  info.directory = S_ISDIR(st.st_mode);
  info.size = static_cast<uint64_t>(st.st_size);
  // The nanoseconds count forward even before 1970: half a millisecond before it is -1 s and
  // 999500000 ns, which sums to -1 ms, and the correction below makes it 0.
  long long ms = static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  // Milliseconds truncated toward zero, also before 1970.
  if (st.st_mtim.tv_sec < 0 && st.st_mtim.tv_nsec % 1000000 != 0) ++ms;
  info.modifiedMs = ms;
  return info;
}

// Gives -1 with errno set on failure. O_CLOEXEC keeps the descriptor out of programs started
// later, and the mode matters only when O_CREAT makes a new file.
int openPath(const std::string& path, int flags) {
  std::string sys;
  if (!sysPath(path, sys)) return -1;
  for (;;) {
    int fd = ::open(sys.c_str(), flags | O_CLOEXEC, kFileMode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace detail
}  // namespace droid
