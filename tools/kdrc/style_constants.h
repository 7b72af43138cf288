/*
 * The style and id names a script may use (WS_, DS_, BS_, SS_, ES_, CBS_,
 * SBS_ and the dialog result ids), read from the platform header that
 * defines them, so that script and platform cannot disagree.
 */
#ifndef KDRC_STYLE_CONSTANTS_H
#define KDRC_STYLE_CONSTANTS_H

#include <string>

#include "preprocessor.h"

namespace kdrc {

// Adds the header's object-like #defines with those prefixes whose value
// is a constant expression; other lines are passed over.
void loadStyleConstants(const std::string& headerPath, SymbolTable& constants);

bool isStyleConstantName(const std::string& name);

}   // namespace kdrc

#endif
