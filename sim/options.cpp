/*
 * Turns the argument vector into an Options record and supplies the usage text. Arguments are read
 * left to right: a switch sets a flag, while an option with a value takes the argument after it,
 * checks it and stores it straight into the caller's record. The first argument that cannot be
 * accepted ends the parse with one message in `error`. Values are checked one by one here; family,
 * serial and image meet later, when Simulator::open hands them to make_implant. The usage text
 * also serves the running simulator, whose `help` control line prints the part on control
 * commands.
 */
#include "sim/options.h"

#include "sim/families.h"

#include <cstdlib>

namespace sim {

namespace {

// Reads a whole decimal number within lo..hi, both ends included, and writes `out` only on
// success. Base 10 is fixed, so "010" is 10 and "0x10" is refused at the x, unlike number() in
// simulator.cpp, which takes hexadecimal.
bool to_int(const std::string& s, int lo, int hi, int& out)
{
    // strtol on an empty string converts nothing and leaves `end` on the terminating zero, which
    // the test below would take for a valid 0.
    if (s.empty())
        return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Anything left after the digits refuses the text: "12ms" stops at the m. A number too large
    // for long comes back from strtol as the largest or smallest long, so the range test refuses
    // it too.
    if (*end != '\0' || v < lo || v > hi)
        return false;
    // The cast loses nothing, as v lies between two int bounds by now.
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Pass `error` in empty: the branches take a non-empty one to mean that value() has already
// reported the fault, and keep it. On false, `o` may hold some of the new settings, since each is
// stored as it is read. A repeated numeric option overwrites the earlier one.
bool parse_options(int argc, const char* const* argv, Options& o, std::string& error, bool& help)
{
    help = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Fetches the argument after the current option and moves the loop index onto it, so the
        // loop does not read it again as an option. It takes whatever comes next: in "--serial
        // --help" the value is "--help", which the number check then refuses.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Stops at once, so arguments after --help are not checked, though a bad one before it
            // has already failed the parse. The result is true with `help` set, so the caller has
            // to look at `help` before using the options.
            help = true;
            return true;
        } else if (a == "--wire-rate") {
            o.wire_rate = true;
        } else if (a == "--immediate") {
            // With this set, on_frame leaves out the latency, so --latency has no effect on
            // replies; delays set by control lines still apply.
            o.immediate = true;
        } else if (a == "--family") {
            // The order matters: find_family looks at o.family, which to_int has just stored. A
            // missing value leaves value()'s message in `error`, and the conditional keeps it.
            if (!value(v) || !to_int(v, 0, 255, o.family) || !find_family(o.family)) {
                error = error.empty() ? "--family: no family has the code " + v : error;
                return false;
            }
        } else if (a == "--serial") {
            // The -1 that stands for the default serial lies outside the range, so it can be had
            // only by leaving the option out.
            if (!value(v) || !to_int(v, 0, 65534, o.serial)) {
                error = error.empty() ? "--serial: a number 0..65534 is needed, not " + v : error;
                return false;
            }
        } else if (a == "--image") {
            // An empty image is refused because an empty Options::image means the family's
            // power-on image. The upper limit is one byte for each of elements 19 to 43: 43 - 19 +
            // 1 = 25.
            if (!value(v) || !parse_hex(v, o.image) || o.image.empty() ||
                o.image.size() > static_cast<std::size_t>(kImageBytes)) {
                error = error.empty() ? "--image: 1 to 25 hex bytes are needed (elements 19..43)" : error;
                return false;
            }
        } else if (a == "--period") {
            // The lower bound also keeps zero out: queue_due_pairs moves next_pair_ on by this
            // period, and with no step it would make pairs up to its cap on each call.
            if (!value(v) || !to_int(v, 10, 10000, o.period_ms)) {
                error = error.empty() ? "--period: milliseconds 10..10000 are needed" : error;
                return false;
            }
        } else if (a == "--latency") {
            if (!value(v))
                return false;
            // The first dash splits the range: "10-50" gives "10" and "50". "-5" and "10-" leave
            // an empty part, which to_int refuses.
            std::size_t dash = v.find('-');
            // A single number is parsed into both ends, so "20" means 20 to 20, and latency_ms()
            // then returns it without a random draw.
            bool ok = dash == std::string::npos
                          ? to_int(v, 0, 5000, o.latency_min_ms) && to_int(v, 0, 5000, o.latency_max_ms)
                          : to_int(v.substr(0, dash), 0, 5000, o.latency_min_ms) &&
                                to_int(v.substr(dash + 1), 0, 5000, o.latency_max_ms);
            // Both ends are stored before they are compared, so "50-10" fails here with 50 and 10
            // already in the record. Equal ends pass.
            if (!ok || o.latency_min_ms > o.latency_max_ms) {
                error = "--latency: milliseconds MS or MIN-MAX are needed";
                return false;
            }
        } else if (a == "--rate") {
            if (!value(v) || !to_int(v, 20, 250, o.heart_rate)) {
                error = error.empty() ? "--rate: beats per minute 20..250 are needed" : error;
                return false;
            }
        } else if (a == "--link") {
            // An empty path is refused because an empty link_path means that no symlink is wanted.
            if (!value(v) || v.empty()) {
                error = error.empty() ? "--link needs a path" : error;
                return false;
            }
            o.link_path = v;
        } else {
            // Plain arguments without a dash end up here too, as the program takes no positional
            // ones.
            error = "unknown option " + a + " (see --help)";
            return false;
        }
    }
    return true;
}

// Simulator::control cuts this text at the first "Control commands" for its `help` line. Keep that
// heading, and keep the phrase out of the part above it: without it, find gives npos and substr
// throws.
std::string help_text()
{
    // The raw string opens on the same line as the first words, so the output has no blank line on
    // top. Its defaults and ranges are typed by hand: a change to Options or to a check in
    // parse_options or control() needs the same change here. A closing parenthesis directly
    // followed by a double quote would end the text early.
    return R"(Usage: interface-sim [options]

Simulates the programming interface with one implant on a pseudo-terminal.
The first line on standard output is the device path; the log of every
received frame goes to standard error.

Options:
  --family CODE    implant family (default 25); its model_id follows from it
  --serial N       implant serial number (default: one in the family's range)
  --image HEX      parameter image from element 19, up to 25 bytes
                   (default: the family's power-on image)
  --period MS      stream period in ms (default 100)
  --latency MS     reply delay after the request in ms, or MIN-MAX (default 10-50)
  --wire-rate      pace the output at 19200 baud, 10 bits a byte
  --immediate      answer at once, not together with the next stream pair
  --rate BPM       synthetic heart rate (default 70)
  --link PATH      create a symlink PATH to the device, removed at exit
  --help           this text

Control commands on standard input, one a line:
  key interrogate            the wand's interrogate key (event 08 01 06)
  key program                the wand's program key (event 08 01 0C)
  urgent-result V            urgent programming result event, V 0..255 (16 = OK)
  urgent-key                 the interface's urgent key: the power-on set goes into the implant,
                             then the result event 08 02 4B 10 (with the wand or the implant off:
                             nothing changes, and the result is 08 02 4B 00, a failure)
  urgent-key lift            the same, then the wand is lifted (as wand off)
  marker-off-event           the interface switched the marker stream off
  link-trouble               the link-trouble event
  stream stop | stream start stop or restart the ECG and marker stream
  wand off | wand on         wand off: implant requests are refused with 100
  implant off | implant on   implant off: no implant, implant requests get no reply
  bad-crc                    the next reply goes out with a wrong CRC
  drop-reply                 the next reply is not sent
  drop-reply-after N         N more replies go out, the one after them is not sent
  drop-reply-to CODE         the next reply to a request with this code is not sent
  bad-crc-after N            N more replies go out whole, the one after them with a wrong CRC
  short-reply N              the next reply carries N data bytes fewer (its CRC fits)
  long-reply N               the next reply carries N data bytes more (its CRC fits)
  split-reply MS             the next reply goes out in two writes, MS ms apart
  vanish-after CODE          after the implant has acted on the next request CODE, the device
                             closes, as an interface unplugged before its reply
  vanish                     the device closes now
  reappear                   after vanish: a new device, the --link name pointing at it again,
                             as an interface plugged back in
  noise HEX                  these bytes go out just before the next reply
  delay CODE MS              replies to request CODE go out MS ms later (0: no delay)
  delay-next CODE MS         only the next reply to a request CODE goes out MS ms later (1..10000):
                             the implant has acted on it meanwhile
  stat-frame K damage|drop   the next multi-frame reply's frame K (1..3): CRC spoiled, or left out
  id-byte V                  the implant identifies itself with V (0: its family's byte)
  swap FAMILY [SERIAL|- [HEX]]  put another implant under the wand
  swap-kept FAMILY SERIAL    put back the implant of this family and serial as it left the wand
                             (what was programmed into it kept); a new one when none left it
  swap-after CODE FAMILY SERIAL  after the implant has acted on the next request CODE (its reply
                             is still that implant's), the wand moves: the implant of this family
                             and serial goes under it, as swap-kept puts it there
  image                      print the implant: family, model_id, serial, image
  threshold                  print the threshold test: running or idle, steps, last register and value
  programmed-test            print the test of a family that steps it by programming (5..8, 10): the
                             interface reports it from a programming with the marker channel off
                             until the channel is switched on; running or idle, steps
  threshold-params           print the parameter bytes the threshold test's first step carried
  threshold-sensed-from N    a threshold test reports sensed beats from its N-th step on (0: as the heart's)
  threshold-paced-ms MS      families told paced from sensed by the interval (1..11, 12, 24): a test's
                             paced beats come MS ms apart, its sensed ones at the heart's rate (0: heart's)
  temp                       print temporary pacing: on or off, last rate code
  statistics                 print the implant's serial and the sum of its statistics counters
                             (0 once a statistics reset has cleared them)
  stat-counter NAME V        set a statistics counter to any value its field holds (32 bits;
                             paced up to 5 x 4294967295): paced, noise, noise-pacing, extra-systoles,
                             sensed-lt80, sensed-80, sensed-100, sensed-120, sensed-gt140,
                             v-paced, v-sensed, a-paced, a-sensed, at, af; plus families:
                             ap-K, as-K, vp-K, vs-K (rate bin K 0..4), av-K (0..3), pvc
  refuse-next CODE [R]       the next request with this code is refused with reason R (default 100)
  element E V                set image element E (19..43) to V, e.g. a battery or status byte
  bits E MASK V              set the bits MASK of image element E (19..43) to those of V, the others
                             kept: e.g. "bits 24 63 33" the mode VDD of families 5..8 and 10
  hold MS                    the simulator itself is held up MS ms (1..2000), as on a busy host;
                             the stream keeps the interface's own timing: the pairs due meanwhile
                             come after it, each over one period
  rate BPM                   heart rate
  events paced | events sensed  kind of the marker events
  activity V                 activity value of the activity read
  impedance A V LV           raw impedance bytes of the atrial, ventricular and LV channels
  interface M V S            the interface's model, version and serial number (0..255, 0..255,
                             0..65535) that the version query answers
  clock S MI H D MO Y        the implant's calendar clock (plus families) that a clock read
                             answers: second, minute, hour, day, month, year, each 0..255
  temp-stop R                the interface stops temporary pacing with reason R (36 = normal end)
  when CODE LINE             LINE (any control line above) runs once, right after the interface
                             has acted on the next request CODE and before its reply goes out:
                             e.g. "when 2 swap-kept 7 100" moves the wand between an identification
                             and the request after it, "when 4 drop-reply" loses that reply; lines
                             armed on one code run one per request, in order
  when-clear                 nothing armed any more
  help                       list these commands
  quit                       end the simulator
Events are sent right after the next stream pair (at once while the stream is stopped).
A reply goes out no earlier than its request has taken on the wire at 19200 baud. The log
has "reply HEX" when a reply is made (with its faults) and "reply to request CC on the wire"
once it has gone out whole to the client.
)";
}

}  // namespace sim
