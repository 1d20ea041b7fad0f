// SourceFile: thin wrappers over open, read and stat that turn errno into the file's failure.
#include "io/source_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace SourceFile {

Korvath::SystemError file_error(const std::string& path, int error) {
  return Korvath::SystemError("Sys_error(\"" + path + ": " + std::strerror(error) + "\")");
}

InputFile::InputFile(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw file_error(path, errno);
  struct stat info;
  // open succeeds on a directory with O_RDONLY, so fstat checks the type. The descriptor is closed
  // here because a throwing constructor runs no destructor. A failing fstat is not reported.
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    throw file_error(path, EISDIR);
  }
}

InputFile::~InputFile() {
  ::close(fd_);
}

size_t InputFile::read(char* dest, size_t size) {
  for (;;) {
    ssize_t got = ::read(fd_, dest, size);
    // A read interrupted by a signal (EINTR) is retried. Any other failure throws with the path.
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw file_error(path_, errno);
  }
}

Lexer::Buffer InputFile::buffer() {
  // The lambda holds this, so the InputFile must outlive the returned buffer. Its deleted copy
  // operations keep this from changing under it.
  return Lexer::Buffer([this](char* dest, size_t size) { return read(dest, size); }, path_);
}

bool is_readable_file(const std::string& path) {
  struct stat info;
  // No permission is checked, only existence and the file type. stat follows symbolic links.
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  // For example "a/b/c" gives "a/b" and "/etc" gives "/".
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace SourceFile
