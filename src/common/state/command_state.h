#pragma once
// Flags of the implant commands.

struct CommandState {
  // Set while the interrogation or programming has switched the marker stream off and will switch
  // it on again at its end; cleared there, and by a refusal (the stream then stays off).
  bool marker_paused = false;
  // An implant command is running: a second one (a wand key during a message box or a wait) is
  // refused, not nested. The commands' own follow-up interrogations run inside it.
  bool command_running = false;
};
