// The one way a document reader is made: a reader of the format opens the
// file and checks its header, or gives the reason it cannot.
#ifndef SIMULATOR_OPEN_READER_H
#define SIMULATOR_OPEN_READER_H

#include <memory>
#include <string>

#include "simulator/image_rows.h"

namespace simulator {

// Reader is an ImageRows with bool open(path), false with error() set.
template <typename Reader>
std::unique_ptr<ImageRows> openReader(const std::string& path, std::string* error) {
    auto reader = std::make_unique<Reader>();
    if (reader->open(path)) return reader;
    if (error) *error = reader->error();
    return nullptr;
}

}   // namespace simulator

#endif
