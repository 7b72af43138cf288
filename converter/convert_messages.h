/*
 * The messages FILECONVERT sends to the host's window, both as WM_COMMAND:
 * ConvertProgress carries the percent done in lParam, ConvertDone comes once
 * when the whole file has been written and closed.
 */
#ifndef CONVERTER_CONVERT_MESSAGES_H
#define CONVERTER_CONVERT_MESSAGES_H

#include "platform/types.h"

constexpr WPARAM ConvertProgress = 201;
constexpr WPARAM ConvertDone = 0;

#endif
