#pragma once
// The headless value picker: which values a family is offered, the marks on them (pending
// value, implant value, rule breakers), and the choice that stores a value in the working set.
// One model serves every picker kind; the window only renders the view and reports clicks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_state.h"
#include "pickers/implant_in_hand.h"
#include "pickers/picker_kind.h"
#include "pickers/picker_lists.h"

namespace pickers {

// Text colour of a value button: blue offered, black the implant's value, red breaks a rule.
enum class Ink { Blue, Black, Red };

struct PickerButton {
  std::string caption;
  std::string tag;      // design Tag; never changed
  std::string tooltip;  // hover text: the design ToolTipText unless the offer writes its own
  bool visible = true;
  bool enabled = true;
  Ink ink = Ink::Blue;
  bool selected = false;
  bool implant_mark = false;
};

struct PickerView {
  PickerKind kind = PickerKind::Fp;
  int selector = 0;
  std::string title;
  int height_twips = 0;  // outer height; 0 keeps the design client height
  int width_twips = 0;   // outer width; 0 keeps the design width
  // A value button moved from its grid place (-1: none), left and top in twips.
  int moved_button = -1;
  int moved_left = 0;
  int moved_top = 0;
  std::vector<PickerButton> buttons;  // the whole control array, design state first
  OfferList offers;                   // the buttons a choice may take, with what each stores
};

// The client area a view asks for, twips: its own width and height, or the design ones; a list
// with no height of its own shows every row holding a visible button.
struct ClientTwips {
  int width = 0;
  int height = 0;
};
ClientTwips client_twips(const PickerView& view);

// What an opener hands to the picker on top of the program state.
struct OpenRequest {
  OpenRequest() = default;
  OpenRequest(PickerKind k, int sel) : kind(k), selector(sel) {}

  PickerKind kind = PickerKind::Fp;
  int selector = 0;                  // written into the picker's selector variable
  std::optional<std::string> title;  // the opener's window caption, where it writes one
  std::optional<int> height_twips;   // the opener's window height, where it sets one
  std::optional<int> width_twips;    // the opener's window width, where it sets one
  // The opener fills the buttons itself (dynamic AV steps): these offers replace the list.
  std::optional<OfferList> offers;
  // Main-window captions some lists and rules read.
  std::string mode_caption;     // mode_button
  // The energy rule's partner, named as the panel names it: the chamber's amplitude button
  // (pulse-width picker) or pulse-width button (amplitude picker). Its caption is read at every
  // set-up, so a picker set up again rates its values against what the panel shows then.
  // Empty: no energy rule.
  std::string energy_partner;
  // The main-window button that opened the picker, named as the panel names it (empty for the
  // other windows' openers): a picker set up again closes when its opener is no longer offered.
  std::string opener;
};

// What the main window answers and does for the pickers. Only update_screen is required.
class PickerHost {
 public:
  virtual ~PickerHost() = default;
  virtual void update_screen() = 0;
  // Text n of the string table in use (load_lang_string).
  virtual std::string text(int n) const = 0;
  // Clear `selected` and `highlighted` of a main-window button named as the panel names it.
  virtual void clear_opener(std::string_view /*name*/) {}
  virtual void set_opener_highlighted(std::string_view /*name*/) {}
  virtual void set_opener_caption(std::string_view /*name*/, const std::string& /*caption*/) {}
  virtual void set_opener_blue(std::string_view /*name*/) {}
  // The caption a main-window button shows now, named as the panel names it ("" for none).
  virtual std::string opener_caption(std::string_view /*name*/) const { return {}; }
  // The longevity window's recalculation.
  virtual void recalc_longevity() {}
  // The threshold window: visible, its parameter row refresh, its own opener buttons.
  virtual bool threshold_visible() const { return false; }
  virtual void refresh_threshold_grid() {}
  virtual void clear_threshold_button(std::string_view /*name*/) {}
  // The temporary pacing window's rate button caption.
  virtual void set_temp_rate_caption(const std::string& /*caption*/) {}
  // The program is ending (pickers that guard their unload do nothing).
  virtual bool is_closing() const { return false; }
  // Whether a main-window button, named as the panel names it, is shown and enabled, its
  // frames too (true for a name the host does not know).
  virtual bool opener_offered(std::string_view /*name*/) const { return true; }
  // The request the opener of `was` makes now, from the panel and the values as they are (its
  // list, title and size follow the mode and the switches); nullopt when the opener opens no
  // picker now. Requests of no main-window opener stay as they were.
  virtual std::optional<OpenRequest> request_now(const OpenRequest& was) const { return was; }
};

// How a broken rule paints a candidate: `over_implant` red covers the implant's black,
// `under_implant` red is painted first and the implant's black covers it.
enum class RuleMark { none, under_implant, over_implant };

// Rule marks: the consistency rules say which offered values would break a timing rule. The
// view passed in has kind, selector and captions set; `offer` is the candidate.
class PickerRules {
 public:
  virtual ~PickerRules() = default;
  virtual RuleMark mark(const ProgramState& st, const PickerView& view, const Offer& offer) const = 0;
};

class PickerModel {
 public:
  PickerModel(ProgramState& st, PickerHost& host, const PickerRules* rules = nullptr);

  // Opens (or reopens from the design state) a picker. Returns the view to render; an empty
  // optional when the family has nothing to offer for this picker.
  const PickerView& open(const OpenRequest& req);

  // The picker becomes the active window again, or a display update ran (a read, a reset, a
  // mode chosen, Urgent, Cancel, a test's step): the set-up reruns from the request its opener
  // makes now and the values and mode the panel shows now. A picker whose list no longer
  // applies (none for this mode, its opener hidden or off) closes; so does one opened for
  // another implant than the one in hand, which is never refilled with this one's values.
  void refresh();

  bool is_open() const { return open_; }
  const PickerView& view() const { return view_; }

  // Whether a choice of value button `button` would be taken: it is on the family's list,
  // enabled and in view (a button the window's size leaves out is not offered).
  bool offered(int button) const;
  // A threshold test runs: a picker of the main window's panel takes no choice (the panel
  // shows the test's values, and the test's next step or End would send or drop the choice).
  bool held_by_test() const;

  // The user clicked value button `button`. Stores the value, repaints, closes. A button that
  // is not offered (hidden, disabled or outside the family's list) stores nothing and returns
  // false; the picker stays open. A picker opened for another implant than the one in hand
  // stores nothing and closes. So does a choice whose question box is closed without OK
  // (Escape, the close button): nothing of it is stored, the working set stays as it was. A box
  // answered after the implant or its values changed under it (a wand key read another implant
  // or the same one again) stores nothing either: the choice was made for what is gone.
  bool choose(int button);

  // The picker closes without a choice (close box, another picker opens, program end).
  void close();

  // The AV interval picker's check boxes (LV First, LV Only): store the flag and repaint,
  // unless the picker is writing the box itself.
  void lv_box_clicked(bool lv_first, int value);
  // The AV interval picker becoming active: the boxes take the working flags (LV First,
  // LV Only). Writing them is not a user's click, so it stores nothing and repaints nothing.
  std::pair<int, int> lv_boxes_on_activate();
  // Whether each box differs from the implant's value as last read (its change is pending).
  std::pair<bool, bool> lv_boxes_changed() const;

  // The design state of a picker's buttons.
  static std::vector<PickerButton> design_buttons(PickerKind kind);

 private:
  void unload();
  void mark();
  OfferList offers_for(const OpenRequest& req) const;
  std::string default_title(const OpenRequest& req) const;
  void hide_cut_rows();
  bool store(const Offer& offer);
  bool confirmed(const std::string& text, const char* icon);
  bool store_amplitude(const Offer& offer);
  void store_av(int i);
  void store_rate_bpm(int i);
  void store_refractory(int i);
  void store_upper(const Offer& offer);
  void store_hysteresis(int i);
  bool store_mode(int i);
  void store_counts(const Offer& offer);

  ProgramState& st_;
  PickerHost& host_;
  const PickerRules* rules_;
  PickerView view_;
  OpenRequest req_;
  bool open_ = false;
  // The implant and values the choice under way started from (see choose).
  std::optional<ImplantInHand> choice_from_;
  // The implant the picker was opened for.
  ImplantIdentity opened_for_;
};

// The selector variable of a picker kind (nullptr for the pickers without one).
int* selector_of(ProgramState& st, PickerKind kind);

// The energy rule: the partner button's value (the number of the first three characters of its
// trimmed caption) times the candidate's value (the number its caption begins with) times ten
// reaches 76.
bool energy_too_high(std::string_view partner_caption, std::string_view candidate_caption);

}  // namespace pickers
