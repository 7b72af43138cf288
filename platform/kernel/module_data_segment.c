/* Every module and host links its own copy of this word: the data segment
   (instance) whose local heap the inline local-memory calls reach. */
#include "platform/kernel.h"

WORD kdModuleDataSegment = 0;
