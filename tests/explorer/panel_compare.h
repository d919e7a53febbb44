#pragma once
// The panel a read shows, and how the panel under exploration is held to it. A Show/Hide box
// folds a group in or out: which way it stands is the clinician's view, not the implant's, so
// the box is compared only for being there; the values inside its group are compared wherever
// the panel shows them, against the read's panel with every group folded out.

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <map>
#include <set>

namespace explorer {

using PanelCaptions = std::map<QString, QString>;  // control name: caption (check boxes: text=on/off)

struct ReadPanel {
  PanelCaptions unfolded;                // every Show/Hide group of the read folded out
  std::set<QString> fold_boxes;          // the Show/Hide boxes the read's panel has
  std::map<QString, QString> folded_by;  // a control inside a group: the box that folds it
  // Controls the read itself shows blue: the program changes the value as it reads it (family
  // 8's A polarity set with the V polarity, named in the title), so the caption is what the next
  // Program sends, not what the implant holds.
  std::set<QString> waiting;
};

// A check box that folds a group in or out, by its caption ("Show" folded in, "Hide" out).
bool is_fold_caption(const QString& caption);
bool is_folded_out(const QString& caption);

// A read's caption for a value its group's switch leaves out of force ("-", "--"): the implant still
// holds a value there, which a switch pending on shows as it is.
bool out_of_force(const QString& read_caption);

// Whether the panel (rows as the window reports them: name, caption, colour, enabled) shows edits
// that wait for Program rather than the implant's values: a value painted blue, or one painted
// red while the window's caption marks edits pending (a broken rule's red covers an edit's blue).
bool shows_edits_waiting(const QJsonArray& panel, const QString& title);

// Where `shown` differs from what the read gives: one text per control.
QStringList panel_differences(const PanelCaptions& shown, const ReadPanel& read);

// With edits waiting: where a control the panel shows black (as the implant's, not pending) and
// enabled differs from what the read gives; controls the read does not show, the Show/Hide
// boxes (a pending mode shows other controls), captions worked out from other values and values
// the read shows out of force (their switch pending) are not compared. A control the read shows
// waiting is held to it the other way: its caption black is a change shown as held; another
// caption says nothing of the implant's value.
QStringList black_differences(const QJsonArray& panel, const ReadPanel& read);

}  // namespace explorer
