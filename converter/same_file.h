/*
 * The same-file test now lives in the public header; this name is kept
 * while callers move to "hdrtrim/scan_file.h".
 */
#ifndef CONVERTER_SAME_FILE_H
#define CONVERTER_SAME_FILE_H

#include "hdrtrim/scan_file.h"

#endif
