/* The host's own words for the drivers' result codes. */
#ifndef HOST_RESULT_TEXT_H
#define HOST_RESULT_TEXT_H

#include <string>

namespace host {

struct ResultText {
    const char* meaning;   // what happened
    const char* advice;    // what to do about it
};

ResultText resultText(unsigned code);
// "result 33: the scanner device could not be opened. Check ..."
std::string describeResult(unsigned code);

}   // namespace host

#endif
