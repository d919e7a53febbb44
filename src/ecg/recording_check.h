#pragma once
// What a recording file holds before the viewer draws it: whole records of the marker or the
// threshold layout. A record whose interval texts are not the numbers (or the start mark) a
// recording stores, or whose step text is not readable, is no recording record: a file of
// random bytes or a command log under a recording's name. A zero-filled record is the gap
// between two recordings and is good. A file shorter than one record is no damage: the viewer
// shows its grid alone.

#include <QByteArray>
#include <QString>
#include <optional>

// A damaged record hides none of the others: the viewer shows every whole record, a damaged one
// as a blank stretch of its 100 ms, and is told which are damaged.
struct RecordingCheck {
  long long usable = 0;     // whole records the viewer shows; 0 when none is a recording's
  long long damaged = 0;    // whole records that are no recording's (of those checked)
  bool no_recording = false;  // whole records, none of them a recording's: nothing to show
  QString problem;          // what is wrong, naming the file; empty when nothing is
};

// Whether one record of the layout (45 or 51 bytes) is a recording's.
bool is_recording_record(const QByteArray& record, bool threshold_log);

// Checks the bytes of the recording at `path` (`bytes` its content).
RecordingCheck check_recording(const QString& path, const QByteArray& bytes, bool threshold_log);

// Reads and checks the file at path (read-only).
RecordingCheck check_recording_file(const QString& path, bool threshold_log);
