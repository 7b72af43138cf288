/*
 * The Options dialog of the option-unit generation: paper feed and kind of
 * document, written into the setup dialog's working copy on OK.
 */
#ifndef DRIVER_SETUP_OPTIONS_DIALOG_H
#define DRIVER_SETUP_OPTIONS_DIALOG_H

#include "core/result_codes.h"
#include "platform.h"

/* 0 after OK, 129 after Cancel. */
ResultCode runOptionsDialog(HWND setupDialog);

/* The exported dialog procedure of "Options". */
extern "C" EXPORT BOOL OPTIONDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
