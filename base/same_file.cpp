/*
 * Compares device and inode together, since inode numbers repeat across file systems; a failed
 * stat gives false.
 */
#include "base/same_file.h"

#include <sys/stat.h>

namespace tagloom {

bool IsSameFile(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return !path.empty() && ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace tagloom
