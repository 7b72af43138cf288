/*
 * Acceptance of a host's parameter block for this model: all or nothing,
 * nothing clamped or derived.
 */
#ifndef DRIVER_CORE_VALIDATION_H
#define DRIVER_CORE_VALIDATION_H

#include "platform/types.h"

/* The block is locked for the checks and unlocked whatever the outcome. */
bool validateParams(HGLOBAL block);
/* The same checks on bytes already at hand (64 bytes). */
bool paramsAcceptable(const BYTE* params);

#endif
