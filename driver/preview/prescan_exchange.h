/*
 * Everything the prescan does between creating the picture and handing it
 * over: the option units and settings, reception, the 256-colour palette
 * and the build of the rows.
 */
#ifndef DRIVER_PREVIEW_PRESCAN_EXCHANGE_H
#define DRIVER_PREVIEW_PRESCAN_EXCHANGE_H

#include "core/result_codes.h"
#include "page/progress_panel.h"
#include "platform.h"

// Every failure has been shown (owned by the dialog) when this returns,
// except a cancel, which shows nothing.
ResultCode prescanExchange(const BYTE* params, HWND dialog, HGLOBAL picture, ProgressPanel& panel);

#endif
