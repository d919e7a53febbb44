#pragma once
// Diagnostic categories, one per subsystem. Debug output is off by default; turn it on with
// QT_LOGGING_RULES, for example QT_LOGGING_RULES="pm.*.debug=true" for everything or
// QT_LOGGING_RULES="pm.link.frames.debug=true" for the frames in and out only.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFrames)     // pm.link.frames: every frame written and read, in hex
Q_DECLARE_LOGGING_CATEGORY(lcLink)       // pm.link: port open and close, search, link loss
Q_DECLARE_LOGGING_CATEGORY(lcCommands)   // pm.commands: each exchange, its outcome and errors
Q_DECLARE_LOGGING_CATEGORY(lcFiles)      // pm.files: log folders, command logs, records
Q_DECLARE_LOGGING_CATEGORY(lcEcg)        // pm.ecg: stream, marker channel, recordings
Q_DECLARE_LOGGING_CATEGORY(lcStats)      // pm.stats: statistics reads and replays
Q_DECLARE_LOGGING_CATEGORY(lcThreshold)  // pm.threshold: threshold test steps and ending
Q_DECLARE_LOGGING_CATEGORY(lcTools)      // pm.tools: impedance, temporary pacing, clock, record
Q_DECLARE_LOGGING_CATEGORY(lcReports)    // pm.reports: reports, follow-up sheets, saving
