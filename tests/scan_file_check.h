/*
 * What a finished scan file of a parameter block must be: its length, its
 * two headers for the block's image type and area, and the block's copy.
 */
#ifndef TESTS_SCAN_FILE_CHECK_H
#define TESTS_SCAN_FILE_CHECK_H

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

// "" for the complete scan file of the block, else what is wrong with it.
inline std::string scanFileProblem(const std::vector<uint8_t>& file, const std::vector<uint8_t>& params) {
    auto word = [](const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at] | b[at + 1] << 8); };
    auto dword = [&word](const std::vector<uint8_t>& b, size_t at) { return word(b, at) | word(b, at + 2) << 16; };
    const uint32_t type = word(params, 0x00), width = word(params, 0x11), height = word(params, 0x13);
    uint32_t bits = 24, tableBytes = 0;
    switch (type) {
    case 0x0001: bits = 1, tableBytes = 8; break;
    case 0x0002: bits = 4, tableBytes = 16; break;
    case 0x0004: bits = 4, tableBytes = 64; break;
    case 0x0008: bits = 8, tableBytes = 1024; break;
    case 0x0101: bits = 4, tableBytes = 32; break;
    case 0x0102: bits = 8, tableBytes = 256; break;
    case 0x0104: bits = 8, tableBytes = 1024; break;
    default: break;
    }
    const uint32_t rowBytes = (bits * width + 31) / 32 * 4;
    const uint32_t size = 118 + tableBytes + rowBytes * height;
    if (file.size() != size)
        return "the file has " + std::to_string(file.size()) + " bytes, not " + std::to_string(size);
    if (word(file, 0) != 0x4D42 || dword(file, 2) != size || dword(file, 10) != 118 + tableBytes)
        return "its file header is wrong";
    if (dword(file, 14) != 40 || dword(file, 18) != width || dword(file, 22) != height || word(file, 28) != bits ||
        dword(file, 34) != rowBytes * height)
        return "its information header is wrong";
    if (!std::equal(params.begin(), params.end(), file.begin() + 54 + tableBytes))
        return "its parameter copy is not the block";
    return "";
}

#endif
