// SPDX-License-Identifier: MIT
// hanfont's commands, one row each: what the command line of each looks
// like, its help, and the function that does the job. The parser, the help
// and the manual page's synopsis all follow these rows.
#ifndef HANFONT_COMMANDS_HPP
#define HANFONT_COMMANDS_HPP

#include <optional>
#include <string>
#include <vector>

#include "hanfont/options.hpp"

namespace hanfont {

// A word on the command line that is not an option.
struct Operand {
    const char* name; // as the usage shows it
    const char* missing; // the error when it is left out; null when it may be
    void (*take)(Request& request, const std::string& word);
    bool input = false; // it names a file the command reads
    bool repeats = false; // any number of them
    bool afterOptions = false; // the usage shows it after the options
};

// An option a command accepts, and how it goes with that command.
struct Accepted {
    Option option;
    const char* argument = nullptr; // the usage's name of its value, or null for the option's own
    const char* help = nullptr; // what it does here, or null for the option's own words
    bool required = false;
    std::optional<Option> needs = std::nullopt; // it only means something with this one
    std::optional<Option> excludes = std::nullopt; // it cannot go with this one
};

struct Command {
    const char* name;
    std::vector<Operand> operands;
    std::vector<Accepted> options;
    const char* summary; // one line for the list of commands
    std::string details; // the paragraph of its help, or empty
    const char* example; // a command line that shows it at work
    void (*run)(const Request& request); // throws hangul::Failure when the job cannot be done
};

// "hanfont help [COMMAND]" prints the help that "--help" does.
constexpr const char* HelpCommand = "help";

// Every command, in the order the help lists them.
const std::vector<Command>& Commands();

// The command of this name, or null.
const Command* FindCommand(const std::string& name);

// How accepted is named in the usage and on its help line: "--size WxH", "-o OUT.png".
std::string UsageOf(const Accepted& accepted);

// The command's usage line without "usage: ", as the manual's synopsis has it too.
std::string Synopsis(const Command& command);

// The help of one command: usage, what it does, options and an example.
std::string CommandHelp(const Command& command);

// The usage of every command and the list of commands and options.
std::string GeneralHelp();

// The option's entry in the command's row, or null when it does not take it.
const Accepted* AcceptedBy(const Command& command, Option option);

void RunSheet(const Request& request);
void RunText(const Request& request);
void RunBdf(const Request& request);
void RunOtb(const Request& request);
void RunTtf(const Request& request);
void RunWoff2(const Request& request);
void RunWebfont(const Request& request);
void RunImport(const Request& request);
void RunConvert(const Request& request);
void RunDerive(const Request& request);
void RunC(const Request& request);
void RunArduino(const Request& request);
void RunReduce(const Request& request);
void RunSizes(const Request& request);

} // namespace hanfont

#endif
