#pragma once
// The explorer's child process: the real application in this process, one event at a time from
// standard input, and after each one line on standard output with what the window shows once the
// program is idle ("R " and a JSON object).

namespace explorer {

int run_driver(int argc, char** argv);

}  // namespace explorer
