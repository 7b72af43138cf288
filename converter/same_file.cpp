/*
 * Same-file test by device and inode; stat follows symbolic links, so a link
 * to the source counts as the source.
 */
#include "same_file.h"

#include <sys/stat.h>

namespace scanfile {

bool isSameExistingFile(const char* source, const char* destination) {
    struct stat sourceInfo;
    struct stat destinationInfo;
    if (stat(source, &sourceInfo) != 0 || stat(destination, &destinationInfo) != 0) return false;
    return sourceInfo.st_dev == destinationInfo.st_dev && sourceInfo.st_ino == destinationInfo.st_ino;
}

}  // namespace scanfile
