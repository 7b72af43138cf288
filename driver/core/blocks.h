/*
 * The three global blocks the library owns: the information block and the
 * default and current parameter blocks, created from the model's images and
 * re-created on demand.
 */
#ifndef DRIVER_CORE_BLOCKS_H
#define DRIVER_CORE_BLOCKS_H

bool ensureBlocks();
bool copyInfoImage();
bool resetParamBlocks();
/* Frees every block the library holds (also the retained preview picture). */
void releaseBlocks();

#endif
