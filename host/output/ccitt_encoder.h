/*
 * CCITT Group 4 data of a monochrome page, made one row at a time, for
 * formats that embed fax data without a TIFF around it (PDF's
 * CCITTFaxDecode with K=-1).  Rows are Mono1 rows: 1 = black.
 */
#ifndef HOST_OUTPUT_CCITT_ENCODER_H
#define HOST_OUTPUT_CCITT_ENCODER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::output {

class CcittEncoder {
public:
    CcittEncoder();
    ~CcittEncoder();
    CcittEncoder(const CcittEncoder&) = delete;
    CcittEncoder& operator=(const CcittEncoder&) = delete;

    bool start(uint32_t width, uint32_t height, std::string& why);
    bool addRow(const uint8_t* row, std::string& why);
    // The encoded rows, once every row was added.
    bool finish(std::vector<uint8_t>& data, std::string& why);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}   // namespace host::output

#endif
