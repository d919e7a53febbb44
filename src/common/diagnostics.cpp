#include "common/diagnostics.h"

// Debug and info off unless QT_LOGGING_RULES turns them on; warnings always shown.
Q_LOGGING_CATEGORY(lcFrames, "pm.link.frames", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLink, "pm.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCommands, "pm.commands", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "pm.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEcg, "pm.ecg", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStats, "pm.stats", QtWarningMsg)
Q_LOGGING_CATEGORY(lcThreshold, "pm.threshold", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTools, "pm.tools", QtWarningMsg)
Q_LOGGING_CATEGORY(lcReports, "pm.reports", QtWarningMsg)
