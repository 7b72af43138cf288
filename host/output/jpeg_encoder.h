/*
 * A JPEG compressor fed one row at a time, its bytes handed to a sink as
 * they come: the JPEG writer's sink is the output file, the PDF writer's a
 * page image kept in memory.  Grey8 pages become one-component JPEG,
 * Rgb24 pages YCbCr; the resolution goes into the JFIF density fields.
 */
#ifndef HOST_OUTPUT_JPEG_ENCODER_H
#define HOST_OUTPUT_JPEG_ENCODER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "page_image.h"

namespace host::output {

class JpegEncoder {
public:
    // False when the bytes could not be taken; the encoder stops.
    using Sink = std::function<bool(const uint8_t* data, size_t count)>;
    explicit JpegEncoder(Sink sink);
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // why is libjpeg's reason, or empty when the sink refused the bytes
    // (the sink knows its own cause).
    bool start(const PageInfo& page, int quality, std::string& why);
    bool addRow(const uint8_t* row, std::string& why);
    bool finish(std::string& why);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}   // namespace host::output

#endif
