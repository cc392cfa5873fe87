// Tune files by name, through POSIX calls. A name is handed to the system unchanged,
// except that a name holding a NUL byte names no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Reads the start of the regular file `name` into `buffer`, at most its size; the number
// of bytes read, or -1 when the name is no regular file that can be opened and read.
// Only read access is asked for, and nothing waits on a FIFO or a device. After -1, errno
// holds the system's reason, or 0 when the name is no regular file.
long ReadFileStart(const std::string& name, std::span<uint8_t> buffer);

// The file that writing `name` replaces: through a symbolic link the file linked to, so
// that the link itself stays; a link to nothing is replaced like a missing file.
std::string SaveTarget(const std::string& name);

// The directory part of a path, with its slash; empty for the current directory.
std::string DirectoryOf(const std::string& path);
