// Problem files on disk (module SourceFile).
//
// A problem file is opened once and read in chunks by the lexing buffer, so a file of any length
// costs memory only for what the reader holds at a time.  The failures of the file system are
// reported as the platform's: Sys_error("PATH: reason").
#pragma once

#include <string>

#include "base/failure.hpp"
#include "io/lexer.hpp"

namespace SourceFile {

// The platform's failure for a file: its path and the system's reason for errno value error.
Korvath::SystemError file_error(const std::string& path, int error);

// A file descriptor open for reading, closed on every way out.
class InputFile {
 public:
  // Opens path; throws file_error if it cannot be opened or is a directory.
  explicit InputFile(const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Reads at most size bytes into dest; 0 at the end of the file.  Throws on a read error.
  size_t read(char* dest, size_t size);

  // A lexing buffer over the file, named by its path; the file must outlive it.
  Lexer::Buffer buffer();

 private:
  std::string path_;
  int fd_;
};

// True if path names something that exists and is no directory.
bool is_readable_file(const std::string& path);

// The directory part of path ("" for a bare file name, "/" for a file in the root).
std::string directory_of(const std::string& path);

}  // namespace SourceFile
