#include "sim_facts.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace explorer {

bool SimFacts::parse_implant(const std::string& text, SimImplant& out) {
  const std::size_t at = text.find("family ");
  if (at == std::string::npos) return false;
  std::istringstream in(text.substr(at));
  std::string w;
  SimImplant im;
  while (in >> w) {
    if (w == "family") in >> im.family;
    else if (w == "model_id") in >> im.model_id;
    else if (w == "serial") in >> im.serial;
    else if (w == "image") {
      std::getline(in, im.image);
      const std::size_t s = im.image.find_first_not_of(' ');
      im.image = s == std::string::npos ? std::string() : im.image.substr(s);
      break;
    }
  }
  if (im.family == 0) return false;
  out = im;
  return true;
}

void SimFacts::set_image(const SimImplant& im) {
  under_wand = im;
  implants[{im.model_id, im.serial}] = im;
}

std::string SimFacts::image_now(const Identity& who, std::size_t from_line) const {
  if (Identity{under_wand.model_id, under_wand.serial} == who) return under_wand.image;
  const auto left = left_line_.find(who);
  const auto im = implants.find(who);
  if (left == left_line_.end() || left->second < from_line || im == implants.end()) return {};
  return im->second.image;
}

void SimFacts::take(const std::string& log) {
  while (read_ < log.size()) {
    const std::size_t nl = log.find('\n', read_);
    if (nl == std::string::npos) break;
    ++lines;
    line_at_ = read_;
    line(log.substr(read_, nl - read_));
    read_ = nl + 1;
  }
}

bool SimFacts::known(std::size_t out_line, std::size_t event_start, bool idle_before, std::size_t kill_line) const {
  if (out_line == 0 || out_line > kill_line) return false;
  if (out_line < event_start && idle_before) return true;
  // The program asked for something after it: it had read what came before.
  return std::any_of(received.begin(), received.end(),
                     [&](const SimRequest& r) { return r.line > out_line && r.line <= kill_line; });
}

std::map<Identity, int> SimFacts::identified_around_others_sets(const std::vector<std::size_t>& event_starts,
                                                                const std::vector<std::size_t>& restarts) const {
  std::map<Identity, int> out;
  const auto identifies = [](const SimRequest& r) {
    return (r.note == "interrogation" || r.note == "identification") && r.whole && r.out;
  };
  const auto around = [&](std::size_t line, const Identity& taker) {
    const auto next = std::find_if(received.begin(), received.end(), [&](const SimRequest& r) { return r.line > line; });
    const auto at = std::find_if(received.begin(), received.end(), [&](const SimRequest& r) { return r.line >= line; });
    if (next == received.end() || at == received.begin() || !identifies(*next) || next->who == taker) return;
    const SimRequest& before = *std::prev(at);
    if (!identifies(before) || before.who != next->who) return;
    const auto event = std::upper_bound(event_starts.begin(), event_starts.end(), line);
    if (event != event_starts.end() && *event <= next->line) return;
    if (std::any_of(restarts.begin(), restarts.end(), [&](std::size_t k) { return k > before.line && k < next->line; }))
      return;
    ++out[next->who];
  };
  for (const SimRequest& r : received)
    if (r.note.rfind("urgent programming (unaddressed)", 0) == 0) around(r.line, r.who);
  for (const SimUrgentEvent& e : urgent_events)
    if (e.line > 0 && e.sent) around(e.line, e.who);
  return out;
}

UnknownToProgram SimFacts::unknown_at_kill(std::size_t event_start, bool idle_before, std::size_t kill_line) {
  UnknownToProgram u;
  for (std::size_t i = kill_from_; i < received.size(); ++i) {
    const SimRequest& r = received[i];
    if (!r.programming() && !r.urgent() && !r.step()) continue;
    if (r.out && r.whole && known(r.out_line, event_start, idle_before, kill_line)) continue;
    if (r.programming()) ++u.programming[r.who];
    if (r.urgent()) ++u.urgent[r.who];
    if (r.urgent()) ++u.urgent_requests[r.who];
    if (r.step()) ++u.steps[r.who];
  }
  for (std::size_t i = kill_from_event_; i < urgent_events.size(); ++i) {
    const SimUrgentEvent& e = urgent_events[i];
    // One no program could hear is counted where the log says so (unheard_urgent).
    if (e.line == 0 || (e.sent && !known(e.line, event_start, idle_before, kill_line))) ++u.urgent[e.who];
  }
  kill_from_ = received.size();
  kill_from_event_ = urgent_events.size();
  return u;
}

const SimRequest* SimFacts::reply_told_lost(const std::string& log, const EventLines& lines) const {
  if (received.empty()) return nullptr;
  const SimRequest& last = received.back();
  if (!last.replied || !last.whole || !last.out || last.late) return nullptr;
  if (port_closed_line > last.line && port_closed_line < lines.from) return nullptr;
  for (const char* cut : {"control: stream stop", "control: hold", "control: link-trouble", "control: vanish",
                          "device closed", "control: reappear"})
    if (log.find(cut, last.at) != std::string::npos) return nullptr;
  return &last;
}

void SimFacts::line(const std::string& l) {
  // "HH:MM:SS.mmm " then the text.
  const std::string t = l.size() > 13 ? l.substr(13) : l;
  SimImplant im;
  // An implant that leaves the wand, as it leaves it.
  if (t.rfind("left ", 0) == 0 && parse_implant(t, im)) {
    implants[{im.model_id, im.serial}] = im;
    left_line_[{im.model_id, im.serial}] = lines;
    return;
  }
  if ((t.rfind("device ", 0) == 0 || t.rfind("now ", 0) == 0) && parse_implant(t, im)) {
    // An interface come back with the implant it had under the wand brings no new implant: a
    // name changed in place before stays unknown to the program.
    const bool same_back = t.rfind("device ", 0) == 0 &&
                           Identity{im.model_id, im.serial} == Identity{under_wand.model_id, under_wand.serial} &&
                           im.family == under_wand.family;
    set_image(im);
    if (!id_byte_changed_ && !same_back) paced_as = {im.model_id, im.serial};
    id_byte_changed_ = false;
    ++wand_changes;
    if (t.rfind("device ", 0) == 0) {
      device = true;
      // An interface come back starts with nothing queued.
      to_go_out_.clear();
    }
    return;
  }
  const Identity who{under_wand.model_id, under_wand.serial};
  if (t.rfind("rx ", 0) == 0) {
    const std::size_t c = t.find(" : ");
    const std::string note = c == std::string::npos ? std::string() : t.substr(c + 3);
    if (t.size() > 5 && std::isxdigit(static_cast<unsigned char>(t[3])) && std::isxdigit(static_cast<unsigned char>(t[4]))) {
      const int code = std::stoi(t.substr(3, 2), nullptr, 16);
      ++requests[code];
      received.push_back({code, who, note, lines, line_at_});
      // "rx CC LL DD ...": the first data byte, where the line has one.
      if (t.size() > 10 && t[8] == ' ' && std::isxdigit(static_cast<unsigned char>(t[9])) &&
          std::isxdigit(static_cast<unsigned char>(t[10])))
        received.back().control = std::stoi(t.substr(9, 2), nullptr, 16);
    }
    if (note.rfind("threshold test started", 0) == 0) {
      interface_test_of = who;
      interface_test_running = true;
    }
    if (note == "threshold test ended") {
      interface_test_running = false;
      ++tests_ended;
    }
    if (note.rfind("temporary pacing on", 0) == 0) {
      ++pacing_started;
      paced_as = who;
    }
    if (note == "temporary pacing ended") ++pacing_ended;
    if (note.rfind("statistics page", 0) == 0 || note.rfind("statistics read", 0) == 0) ++stats_read;
    if (note == "statistics counters cleared") {
      ++stats_reset;
      ++accepted[who].statistics_resets;
    }
    if (note == "reset confirmed: power-on set") ++accepted[who].resets;
    if (note == "interrogation") ++accepted[who].interrogations;
    if (note.rfind("programming: ", 0) == 0) ++accepted[who].programming;
    else if (note.rfind("urgent programming: ", 0) == 0 || note.rfind("urgent programming (unaddressed)", 0) == 0) {
      ++accepted[who].urgent;
      accepted[who].addressed_urgent += note.rfind("urgent programming: ", 0) == 0;
    }
    else if (note.rfind("threshold step ", 0) == 0 && note.find("register") != std::string::npos)
      ++accepted[who].steps;
    else if (note.rfind("threshold test started", 0) == 0)
      ++accepted[who].steps;
    else if (note == "refused on request") ++faults_fired;
    return;
  }
  // A reply made: it answers the last request still without one (control lines may come between).
  if (t.rfind("reply ", 0) == 0 && t.rfind("reply to request ", 0) != 0) {
    if (!received.empty() && !received.back().replied) {
      SimRequest& r = received.back();
      r.replied = true;
      r.dropped = t.find("dropped on request") != std::string::npos;
      r.late = t.find(" delayed ") != std::string::npos;
      r.whole = !r.dropped && t.find("spoiled") == std::string::npos && t.find("data bytes") == std::string::npos &&
                t.find("left out") == std::string::npos;
      if (!r.dropped) to_go_out_.push_back(received.size() - 1);
    }
  }
  // A reply gone out whole: the interface sends its replies in the order it made them, so it is
  // the oldest still queued (of that request's code, should a reply have been missed).
  if (t.rfind("reply to request ", 0) == 0 && t.size() >= 19) {
    const int code = std::stoi(t.substr(17, 2), nullptr, 16);
    const auto it = std::find_if(to_go_out_.begin(), to_go_out_.end(),
                                 [&](std::size_t i) { return received[i].code == code; });
    if (it != to_go_out_.end()) {
      received[*it].out = true;
      received[*it].out_line = lines;
      to_go_out_.erase(it);
    }
    return;
  }
  if (t.find("dropped on request") != std::string::npos || t.find("spoiled") != std::string::npos ||
      t.find(" delayed ") != std::string::npos || t.find("data bytes fewer") != std::string::npos ||
      t.find("data bytes more") != std::string::npos || t.find(" split after ") != std::string::npos ||
      t.find("after noise") != std::string::npos)
    ++faults_fired;
  if (t.rfind("event 08 02 4B", 0) == 0 && t.find("not sent") != std::string::npos) ++accepted[who].unheard_urgent;
  // The result of a set the interface made: the simulator logs it before the control line that
  // made it.
  if (t.rfind("event 08 02 4B 10", 0) == 0) {
    urgent_event_line_ = lines;
    urgent_event_sent_ = t.find("not sent") == std::string::npos;
  }
  // The interface drops the replies still queued when the client closes its end or the device
  // goes: they never go out (a program killed before its reply left).
  if (t == "device closed: the interface is gone") {
    device = false;
    device_gone_line = lines;
    to_go_out_.clear();
  }
  if (t == "a client opened the device") client_opened_line = lines;
  if (t == "the client closed the device") {
    port_closed_line = lines;
    to_go_out_.clear();
  }
  // The "now" line that follows tells the same implant under a new name.
  if (t.rfind("control: id-byte ", 0) == 0 && t.find("not understood") == std::string::npos) id_byte_changed_ = true;
  if (t == "control: wand off") wand_on = false;
  if (t == "control: wand on") wand_on = true;
  if (t == "control: implant off") implant_on = false;
  if (t == "control: implant on") implant_on = true;
  // The interface's own urgent key (when it reaches an implant), or its report of an urgent set
  // it says it made.
  if ((t.rfind("control: urgent-key", 0) == 0 && wand_on && implant_on) || t == "control: urgent-result 16") {
    ++accepted[who].urgent;
    urgent_events.push_back({who, urgent_event_line_, urgent_event_sent_});
    urgent_event_line_ = 0;
  }
  if (t == "control: urgent-key lift") wand_on = false;
}

}  // namespace explorer
