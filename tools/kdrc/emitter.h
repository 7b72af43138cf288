/*
 * Writes a ResourceModel as the C++ source of one module's resource table,
 * a constant in the layout of platform/resources.h, hidden from other
 * modules: the loader reaches it through the module's descriptor.
 */
#ifndef KDRC_EMITTER_H
#define KDRC_EMITTER_H

#include <string>

#include "resource_model.h"

namespace kdrc {

// origin: the script, named in the generated file's header comment;
// symbol: the table's name (kdModuleResources in a module).
std::string emitResourceTable(const ResourceModel& model, const std::string& origin, const std::string& symbol);

}   // namespace kdrc

#endif
