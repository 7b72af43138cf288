/*
 * The converter's own name for its public header, kept while callers move
 * to "hdrtrim/scan_file.h".
 */
#ifndef CONVERTER_SCAN_FILE_FORMAT_H
#define CONVERTER_SCAN_FILE_FORMAT_H

#include "hdrtrim/scan_file.h"

#endif
