/*
 * The messages FILECONVERT sends to the host's window, in the platform's
 * WPARAM width; the values are the public header's.
 */
#ifndef CONVERTER_CONVERT_MESSAGES_H
#define CONVERTER_CONVERT_MESSAGES_H

#include "hdrtrim/scan_file.h"
#include "platform/types.h"

constexpr WPARAM ConvertProgress = scanfile::ConvertProgressCommand;
constexpr WPARAM ConvertDone = scanfile::ConvertDoneCommand;

#endif
