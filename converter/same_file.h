/*
 * Whether two paths lead to one file.  Names that differ (another case on a
 * case-sensitive system, a relative path, a symbolic or hard link) can still
 * name the file being converted; creating the destination would then
 * truncate the source.  So the file itself is compared, by device and inode;
 * stat follows symbolic links, so a link to the source counts as the source.
 * Inline and platform-free, like the header rules, for the host's use too.
 */
#ifndef CONVERTER_SAME_FILE_H
#define CONVERTER_SAME_FILE_H

#include <sys/stat.h>

namespace scanfile {

// True when both paths exist and are the same file.  A destination that does
// not exist yet cannot be the source.
inline bool isSameExistingFile(const char* source, const char* destination) {
    struct stat sourceInfo;
    struct stat destinationInfo;
    if (stat(source, &sourceInfo) != 0 || stat(destination, &destinationInfo) != 0) return false;
    return sourceInfo.st_dev == destinationInfo.st_dev && sourceInfo.st_ino == destinationInfo.st_ino;
}

}  // namespace scanfile

#endif
