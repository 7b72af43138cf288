/*
 * What a script defines, ready to be written out: texts are already code
 * page 932 bytes, styles and ids resolved to numbers.
 */
#ifndef KDRC_RESOURCE_MODEL_H
#define KDRC_RESOURCE_MODEL_H

#include <cstdint>
#include <string>
#include <vector>

namespace kdrc {

struct StringResource {
    uint16_t id = 0;
    std::string text;
};

struct DialogItem {
    std::string className;
    std::string text;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
};

struct DialogResource {
    std::string name;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::vector<DialogItem> items;
};

// Pixels row by row, top-down; each row holds '#', '.' or ' '.
struct CursorResource {
    std::string name;
    uint16_t hotX = 0, hotY = 0;
    std::vector<std::string> rows;
};

struct ResourceModel {
    std::vector<StringResource> strings;   // ascending by id
    std::vector<DialogResource> dialogs;   // in script order
    std::vector<CursorResource> cursors;   // in script order
};

}   // namespace kdrc

#endif
