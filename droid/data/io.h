#pragma once
// Files and paths: droid::File, a path value with the platform's File
// behaviour, and droid::Files, whole-file helpers with the platform's Files
// behaviour. Every operation goes to the POSIX file calls; failures are
// exceptions of the droid family whose messages keep the platform's texts.
//
// Paths accept "/" and "\" as separators; normalised text uses "/" only and the
// root is "/". A path holding a NUL byte cannot be named to the system: every
// call on it fails with EINVAL ("Invalid argument").

#include <cstdint>
#include <string>
#include <vector>

namespace droid {

class File {
 public:
  File() = default;
  // Keeps the text exactly as given.
  explicit File(std::string text) : path(std::move(text)) {}
  // A normalised join of parent and child.
  File(const std::string& parent, const std::string& child);
  File(const File& parent, const std::string& child) : File(parent.path, child) {}

  std::string getPath() const { return path; }
  std::string getName() const;
  std::string getParent() const;
  File getParentFile() const;
  // The working folder joined with a relative path, then "." and ".." resolved
  // lexically; an absolute path is only normalised.
  std::string getAbsolutePath() const;

  bool operator==(const File& other) const;
  bool operator!=(const File& other) const { return !(*this == other); }

  bool exists() const;
  bool isDirectory() const;
  bool isFile() const;
  long long length() const;
  long long lastModified() const;
  bool setLastModified(long long ms) const;

  bool mkdir() const;
  bool mkdirs() const;
  bool createNewFile() const;
  bool renameTo(const File& dest) const;
  // Deletes a file or an empty folder; a symbolic link is removed itself.
  bool remove() const;

  std::vector<std::string> list() const;
  std::vector<File> listFiles() const;

  // The path text: empty for no file at all.
  std::string path;
};

// "/" for every separator, doubled separators merged, trailing separators
// removed except for the root "/" itself.
std::string normalizePath(const std::string& text);

class Files {
 public:
  static bool exists(const File& f) { return f.exists(); }
  static long long size(const File& f);
  static std::vector<File> list(const File& dir);
  static void copy(const File& src, const File& dst, bool replace);
  static void move(const File& src, const File& dst, bool replace, bool atomic);
  static bool deleteIfExists(const File& f);
  // Deletes a folder with everything below it; symbolic links are removed,
  // never followed.
  static bool deleteRecursively(const File& f);
  static void createDirectories(const File& dir);
  static std::vector<uint8_t> readAllBytes(const File& f);
  static std::string readString(const File& f);
  // Whole-file writers over droid::FileOutputStream (droid/data/streams.h).
  static void write(const File& f, const std::vector<uint8_t>& bytes);
  static void writeString(const File& f, const std::string& text);
  // Writes the bytes to `temporary`, syncs them and renames it over `target`
  // in one step, so a reader sees the old file or the new one, never a part;
  // a write that fails (a full disk) removes `temporary` and rethrows.
  static void writeReplacing(const File& temporary, const File& target,
                             const std::vector<uint8_t>& bytes);
};

namespace detail {

// The file layer's reading of an errno value: "No such file or directory" for
// ENOENT and ENOTDIR, "Access is denied" for EACCES, EPERM and EISDIR, else
// droid::core::lastErrorText.
std::string fileReason(int code);
// ENOENT or ENOTDIR: FileNotFoundException detail + " (" reason ")"; any other
// code: IOException operation + " " + detail + ": " + reason.
[[noreturn]] void throwIoError(const std::string& operation, const std::string& detail, int code);

// The result of one stat() of a path (symbolic links followed).
struct FileInfo {
  bool exists = false;
  bool directory = false;
  uint64_t size = 0;
  long long modifiedMs = 0;
};
FileInfo query(const std::string& path);

// open(2) of a path in its system form; -1 with errno EINVAL for a path that
// holds a NUL byte. Created files get the rights 0600. Close-on-exec is set.
int openPath(const std::string& path, int flags);

}  // namespace detail
}  // namespace droid
