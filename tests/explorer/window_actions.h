#pragma once
// Performs one clinic event of the explorer on the real window, as a person would: a click
// reaches a control through its window (so a blocking window above it drops it), keys go to the
// window on top, a menu is reached only when no window blocks the main one.

#include <QString>
#include <functional>

class ProgrammerApp;

namespace explorer {

// Does `event` (one line: "tool 3", "panel 17", "box 1", "key escape", ...). Returns what it
// did, or why nothing. Indexes count modulo what is there. File dialogs are answered inside
// `scratch` only.
// `about` hears what is about to be done before it is done (a click may not return until the
// command it starts has ended).
QString perform(ProgrammerApp& app, const QString& event, const QString& scratch,
                const std::function<void(const QString&)>& about);

}  // namespace explorer
