/*
 * Whether two paths lead to one file.  Names that differ (another case on a
 * case-sensitive system, a relative path, a symbolic or hard link) can still
 * name the file being converted; creating the destination would then
 * truncate the source.  The file itself is compared, by device and inode.
 */
#ifndef CONVERTER_SAME_FILE_H
#define CONVERTER_SAME_FILE_H

namespace scanfile {

// True when both paths exist and are the same file.  A destination that does
// not exist yet cannot be the source.
bool isSameExistingFile(const char* source, const char* destination);

}  // namespace scanfile

#endif
