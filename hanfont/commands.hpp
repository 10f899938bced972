// SPDX-License-Identifier: MIT
// One function a command, each in the file of the format it writes.
#ifndef HANFONT_COMMANDS_HPP
#define HANFONT_COMMANDS_HPP

#include "hanfont/options.hpp"

namespace hanfont {

// Each throws hangul::Failure when the job cannot be done.
void RunSheet(const Request& request);
void RunText(const Request& request);
void RunBdf(const Request& request);
void RunOtb(const Request& request);
void RunImport(const Request& request);
void RunConvert(const Request& request);
void RunDerive(const Request& request);
void RunC(const Request& request);
void RunArduino(const Request& request);
void RunReduce(const Request& request);
void RunSizes(const Request& request);

} // namespace hanfont

#endif
