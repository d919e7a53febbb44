#pragma once
// What a value shown, marked or measured must agree with, held to a fresh read of the implant's
// image (the panel a program that holds nothing of the run shows for it): a threshold test's row
// after its step, the colour of every panel control, the marks of a picker, the lead impedance.
// Window parts as the explorer's probe reports them.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <set>

#include "panel_compare.h"

namespace explorer {

// The threshold window's rows ([source control, caption] each) against what the implant holds
// after the step: a row shows what its step sent, every switch its value carries included.
QStringList row_differences(const QJsonArray& rows, const ReadPanel& read);

// The panel's colours against the implant: a control that shows another value than the implant
// holds waits for Program and is blue (or red, a rule's mark over it), never black; one that shows
// the implant's value is not blue. Disabled controls, the Show/Hide boxes, captions worked out
// from other values, values the read shows out of force and controls the read does not show are
// left out. A caption that names less than its control's values (the Lead Monitor button's fixed
// text, the plus families' Auto Measure "ON" for either channel) is judged only where it differs
// from the read's: blue then; the same caption may still stand over a change waiting. Where the
// read itself shows a control blue (a change the program makes as it reads), its caption is what
// Program sends: the same caption is blue here too, and another one is not judged.
QStringList colour_faults(const QJsonArray& panel, const ReadPanel& read);

// A picker's marks ([caption, colour, implant mark, selected] a button) against the value the
// implant holds as the panel's read shows it (`held`): the buttons marked as the implant's show
// that value; where it is "OFF", none marks another. A value the picker has no button for (another
// unit, "---") is not judged.
QStringList mark_faults(const QJsonArray& buttons, const QString& held);

// Which panel control each open picker (by its number) was opened from, with the picker's title
// then, followed across an event (`did`: what it did, between the reports `before` and `after`):
// a picker window that opens or shows another list belongs to the panel control the click reached
// (nothing modal above the main window); one that shows the same list after a click on a control
// belongs to it only when that control is one of the controls that set this picker up under one
// title (the upper rate's and the dynamic rates', the dynamic AV delay's steps', by the picker's
// name) or has been seen opening a picker of that title (a click on a switch leaves a picker open
// as it was); one whose list changed otherwise, or that closed, to none. The control is named by
// its whole object name, brackets and all ("dynamic_av_delay(1)").
struct PickerOpeners {
  std::map<int, std::pair<QString, QString>> open;  // picker number: control, title
  std::map<QString, std::set<QString>> titles;      // control: the titles of pickers it opened
};
void follow_picker_openers(PickerOpeners& openers, const QJsonObject& before, const QJsonObject& after,
                           const QString& did);

// The ohms a box reports, in order ("... 519 ohms", "<< 250 ohms", ">> 1500 ohms").
QStringList ohms_of(const QString& box_text);

// A measured impedance against the one a program that holds only the implant's values
// measured from the same implant: the same ohms, channel by channel.
QStringList impedance_differences(const QString& shown, const QString& reference);

}  // namespace explorer
