/*
 * The settings that last between runs: the parameter block confirmed in the
 * setup dialog, kept per model in the user's configuration directory
 * ($XDG_CONFIG_HOME/kdscan/MODEL.params, else ~/.config/kdscan/...).
 */
#ifndef HOST_SESSION_SAVED_SETTINGS_H
#define HOST_SESSION_SAVED_SETTINGS_H

#include <string>

#include "host_blocks.h"

namespace host {

// The file of the model's saved block; "" when no configuration directory can be named.
std::string savedSettingsPath(const std::string& model);
// False when there is none (error empty) or it cannot be read (error says why).
bool loadSavedSettings(const std::string& model, Bytes& block, std::string& error);
bool saveSettings(const std::string& model, const Bytes& block, std::string& error);

}   // namespace host

#endif
