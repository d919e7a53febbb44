/*
 * Plays the programmer's interface and the implant behind it: a request frame goes in, and an
 * Outcome with reply frames and a log note comes out. handle answers the interface's own codes
 * itself and passes the implant's codes to implant_request, which checks for an implant and the
 * wand before choosing a handler. The usual handler checks the address, rebuilds the one byte
 * sequence it would accept, compares the whole request with it and only then changes state. Some
 * requests depend on earlier ones: a reset confirmation needs a reset request just before it, and
 * a threshold follow-up needs a running test and a code 6 request.
 */
#include "sim/interface_model.h"

#include <algorithm>

#include "sim/threshold_step.h"

namespace sim {

namespace {

using Outcome = InterfaceModel::Outcome;

// The reply data opens with the request code, so the programmer can tell which request is being
// answered; `more` follows it.
Outcome accept(std::uint8_t echo, Bytes more, std::string note)
{
    Bytes data{echo};
    data.insert(data.end(), more.begin(), more.end());
    return {Frame{kAccepted, data}, std::move(note)};
}

// A refusal carries exactly two data bytes, the request code and the reason.
Outcome refuse(std::uint8_t echo, std::uint8_t reason, std::string note)
{
    return {Frame{kRefused, {echo, reason}}, std::move(note)};
}

// Requests whose data must be exactly these bytes.
bool is(const Bytes& data, const Bytes& expected) { return data == expected; }

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Must list the same codes as the switch in implant_request: a code absent here never reaches its
// handler and gets no reply.
bool is_implant_request(std::uint8_t code)
{
    switch (code) {
    case 1: case 2: case 4: case 7: case 8: case 9: case 10: case 11: case 17: case 25: case 26:
    case 27: case 29: case 97: case 98: case 100: case 101:
        return true;
    default:
        return false;
    }
}

// The address block that follows the start byte and the second byte:
// 3, 5, length, model [, serial high, serial low].
struct Address {
    // `matches` is set only once the block is well formed, so callers test well_formed first to
    // choose between the two refusal reasons.
    bool well_formed = false;
    bool matches = false;
};

Address check_address(const Bytes& d, std::uint8_t second, bool with_serial, const Implant& im)
{
    Address a;
    // The size test comes first in the condition below, so the indexed reads stay in range. Bytes
    // after the address are not looked at; the handlers compare those.
    std::size_t end = with_serial ? 8 : 6;
    if (d.size() < end || d[0] != 39 || d[1] != second || d[2] != 3 || d[3] != 5 ||
        d[4] != (with_serial ? 3 : 1))
        return a;
    a.well_formed = true;
    a.matches = d[5] == im.model_id() && (!with_serial || (d[6] == im.sn_hi() && d[7] == im.sn_lo()));
    return a;
}

// Yields 8 bytes with the serial number and 6 without, which is why the operation bytes start at
// index 8 in some requests and 6 in others.
Bytes address_bytes(std::uint8_t second, bool with_serial, const Implant& im)
{
    if (with_serial)
        return {39, second, 3, 5, 3, im.model_id(), im.sn_hi(), im.sn_lo()};
    return {39, second, 3, 5, 1, im.model_id()};
}

}  // namespace

void InterfaceModel::swap_implant(Implant implant)
{
    implant_ = std::move(implant);
    // These belong to the implant that was taken away; a reset accepted by the old implant must
    // not be confirmed on the new one.
    temp_pacing_ = false;
    marker_on_ = false;
    reset_pending_ = false;
    programmed_test_steps_ = 0;
}

// A running threshold test takes precedence over steps counted from programming. With neither, the
// default report is returned.
InterfaceModel::TestReport InterfaceModel::test_report() const
{
    TestReport t;
    if (threshold_running_) {
        t.on = true;
        t.atrium = threshold_chamber_ == Chamber::Atrium;
        t.steps = threshold_steps_;
    } else if (programmed_test_steps_ > 0) {
        // The chamber the programmed mode paces or senses: the atrium in AAI, AAT and AOO
        // (mode code, low six bits of element 24: 0, 4, 8).
        const int mode = implant_.image[24 - kImageFirstElement] & 63;
        t.on = true;
        t.atrium = mode == 0 || mode == 4 || mode == 8;
        t.steps = programmed_test_steps_;
    }
    return t;
}

Outcome InterfaceModel::handle(const Frame& r)
{
    const Bytes& d = r.data;
    // A reset request and its confirmation must follow each other directly, so any other code in
    // between cancels the pending reset, even if that request is then refused.
    if (r.code != 10 && r.code != 9)
        reset_pending_ = false;
    // Fires once, and only for the chosen code: other requests pass and leave it armed. It comes
    // before the wand and implant checks, so it also replaces the silence of a missing implant.
    if (refuse_next_code_ == r.code) {
        refuse_next_code_ = -1;
        return refuse(r.code, refuse_next_reason_, "refused on request");
    }
    switch (r.code) {
    case 6:
        if (is(d, {13, 16, 0})) {
            // Remembered before the flag is cleared, because the note depends on whether a test
            // was running. Ending without a test is still accepted.
            const bool was = threshold_running_;
            threshold_running_ = false;
            threshold_next_armed_ = false;
            return accept(6, {}, was ? "threshold test ended" : "threshold end, no test running");
        }
        if (!is(d, {12, 0, 0}))
            return refuse(6, kMalformed, "interface control with unknown data");
        // The same bytes serve as the first handshake step and as the request before a threshold
        // step. Only a running test arms the next step, so a plain handshake leaves it unarmed.
        threshold_next_armed_ = threshold_running_;
        return accept(6, {}, threshold_running_ ? "threshold: ready for the next step" : "handshake, first step");
    case 18:
        if (!is(d, {11}))
            return refuse(18, kMalformed, "handshake step with unknown data");
        return accept(18, {}, "handshake, second step");
    case 14:
        if (!is(d, {11}))
            return refuse(14, kMalformed, "version query with unknown data");
        return accept(14,
                      {identity_.model, identity_.version, static_cast<std::uint8_t>(identity_.serial >> 8),
                       static_cast<std::uint8_t>(identity_.serial & 0xFF)},
                      "interface version");
    case 20:
    case 21: {
        if (!is(d, {44, static_cast<std::uint8_t>(r.code == 20 ? 241 : 242)}))
            return refuse(r.code, kMalformed, "gain step with unknown data");
        // At either end the step is still accepted and the reply repeats the unchanged gain: gain
        // up at 2 answers 2 again.
        gain_ = std::clamp(gain_ + (r.code == 20 ? 1 : -1), 0, 2);
        return accept(r.code, {static_cast<std::uint8_t>(gain_)},
                      std::string(r.code == 20 ? "gain up" : "gain down") + ", gain " + std::to_string(gain_));
    }
    // Answered here and not through implant_request, so markers can be switched off with the wand
    // off or no implant present.
    case 24:
        if (!is(d, {12, 0, 0}))
            return refuse(24, kMalformed, "marker off with unknown data");
        marker_on_ = false;
        return accept(24, {}, "marker off");
    default:
        break;
    }
    if (is_implant_request(r.code))
        return implant_request(r);
    // An outcome without a frame means silence, unlike a refusal, which is sent.
    return {std::nullopt, "unknown request code, ignored"};
}

Outcome InterfaceModel::implant_request(const Frame& r)
{
    // The implant check comes first: with no implant the programmer hears nothing, while an
    // implant with the wand off gives a telemetry failure.
    if (!implant_present_)
        return {std::nullopt, "no implant under the wand: no reply"};
    if (!wand_on_)
        return refuse(r.code, kWandFailure, "wand off: telemetry failure");
    switch (r.code) {
    // Code 1 serves two requests. Their second byte tells them apart: 3 for a record read, 2 for
    // an interrogation. Short data falls to interrogate, which refuses it.
    case 1: return r.data.size() > 1 && r.data[1] == 3 ? record_read(r) : interrogate(r);
    case 2: return identify(r);
    // Index 12 is the first byte after the address and the 1, 1, 1, 244 block. Programming has 99
    // there and a record write 219 to 221. record_write relies on this range for its block offset.
    case 4: return r.data.size() > 12 && r.data[12] >= 219 && r.data[12] <= 221 ? record_write(r) : program(r);
    case 7: return read_statistics(r);
    case 8: return reset_statistics(r);
    case 25: return temp_start(r);
    case 97: return clock_set(r);
    case 98: return clock_read(r);
    case 100: return impedance(r);
    case 9: return reset_confirm(r);
    case 10: return reset(r);
    case 11: return urgent(r);
    case 17: return marker_on_request(r);
    case 26:
    case 29: return temp_end(r);
    case 101: return activity(r);
    case 27: return threshold_step(r);
    }
    return {std::nullopt, "unknown request code, ignored"};
}

Outcome InterfaceModel::threshold_step(const Frame& r)
{
    // The parser receives the implant's identity and reports a foreign address in
    // addressed_elsewhere, which is examined here only for an opening step.
    const ThresholdStep s = read_threshold_step(r.data, *implant_.family, implant_.model_id(), implant_.sn_hi(),
                                                implant_.sn_lo());
    switch (s.kind) {
    case ThresholdStep::Kind::Malformed:
        return refuse(27, kMalformed, "threshold step: " + s.why);
    case ThresholdStep::Kind::Opening:
        if (s.addressed_elsewhere)
            return refuse(27, kNotIdentified, "threshold step addressed to another implant");
        // An opening step is accepted even while a test runs, and it restarts the count at 1 and
        // clears the register and value of the earlier test.
        threshold_running_ = true;
        threshold_next_armed_ = false;
        threshold_steps_ = 1;
        threshold_reg_ = 0;
        threshold_value_ = 0;
        threshold_params_ = s.params;
        threshold_chamber_ = s.chamber == 53 ? Chamber::Atrium
                             : s.chamber == 55 ? Chamber::LeftVentricle
                                               : Chamber::Ventricle;
        return accept(27, {}, "threshold test started with " + std::to_string(s.params.size()) + " bytes");
    default:
        break;
    }
    if (!threshold_running_)
        return refuse(27, kMalformed, "threshold step without a running test");
    // Only follow-up steps need the code 6 request first; the other kinds that get this far need
    // just a running test.
    if (s.kind == ThresholdStep::Kind::FollowUp && !threshold_next_armed_)
        return refuse(27, kMalformed, "threshold step without a next request before it");
    // Each arming is good for one step, so the next follow-up needs its own code 6 request.
    threshold_next_armed_ = false;
    ++threshold_steps_;
    threshold_reg_ = s.reg;
    threshold_value_ = s.value;
    const int code = implant_.family->code;
    const bool chambered = code == 12 || code == 24 || code == 16 || code == 19 || code == 21 || code == 28;
    // Bit 7 of the value means the ventricle in every family. Without it, the listed families read
    // bit 6: value 133 selects the ventricle, 69 the left ventricle and 5 the atrium. Other
    // families keep the chamber they had.
    if (s.value & 128)
        threshold_chamber_ = Chamber::Ventricle;
    else if (chambered)
        threshold_chamber_ = (s.value & 64) ? Chamber::LeftVentricle : Chamber::Atrium;
    return accept(27, {}, "threshold step " + std::to_string(threshold_steps_) + ": register " +
                              std::to_string(s.reg) + " value " + std::to_string(s.value));
}

Outcome InterfaceModel::interrogate(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 2, false, implant_);
    if (!a.well_formed)
        return refuse(1, kMalformed, "interrogation with a malformed address");
    if (!a.matches)
        return refuse(1, kNotIdentified, "interrogation addressed to another implant");
    const Family& f = *implant_.family;
    // The address is rebuilt from the implant, so this comparison can only fail on the operation,
    // the read length or surplus bytes.
    Bytes expected = concat({address_bytes(2, false, implant_), {1, 1, 1, 244, f.read_op, 2, f.read_count}});
    if (d != expected)
        return refuse(1, kMalformed, "interrogation with a wrong operation or read length");
    Bytes more{implant_.model_id(), implant_.sn_hi(), implant_.sn_lo()};
    // The image must hold at least read_count bytes. The reply is the echo, three identity bytes
    // and then the image from its first element.
    more.insert(more.end(), implant_.image.begin(), implant_.image.begin() + f.read_count);
    return accept(1, more, "interrogation");
}

Outcome InterfaceModel::identify(const Frame& r)
{
    // The request carries no address, since its purpose is to learn the identification byte and
    // serial number that later requests must quote.
    if (!is(r.data, {39, 2, 3}))
        return refuse(2, kMalformed, "identification with unknown data");
    return accept(2, {implant_.model_id(), implant_.sn_hi(), implant_.sn_lo()}, "identification");
}

Outcome InterfaceModel::program(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 3, true, implant_);
    if (!a.well_formed)
        return refuse(4, kMalformed, "programming with a malformed address");
    if (!a.matches)
        return refuse(4, kNotIdentified, "programming addressed to another implant");
    const int n = implant_.family->param_bytes;
    // 8 address bytes, 9 operation bytes, n parameters and 15 closing bytes make n + 32. The check
    // must stay ahead of the slice below, which would otherwise run past the end of a short
    // request.
    if (d.size() != static_cast<std::size_t>(n) + 32)
        return refuse(4, kMalformed, "programming with the wrong number of bytes for the family");
    const auto un = static_cast<std::uint8_t>(n);
    Bytes params(d.begin() + 17, d.begin() + 17 + n);
    // The parameters are copied from the request itself, so the comparison tests only the fixed
    // bytes and the parameter values are accepted as sent. The 17 in the closing bytes equals the
    // index where the parameters begin.
    Bytes expected = concat({address_bytes(3, true, implant_), {1, 1, 1, 244, 99, 1, un, 1, 244}, params,
                             {3, un, 4, 17, un, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}});
    if (d != expected)
        return refuse(4, kMalformed, "programming with wrong fixed bytes");
    // Only the first n image bytes change; the elements after the parameters keep their values.
    std::copy(params.begin(), params.end(), implant_.image.begin());
    // For these families a programming request with markers off counts as a test step, which
    // test_report then shows. Switching markers on sets the count back to zero.
    if (implant_.family->test_by_programming && !marker_on_)
        ++programmed_test_steps_;
    return accept(4, {}, "programming: " + std::to_string(n) + " bytes stored");
}

Outcome InterfaceModel::urgent(const Frame& r)
{
    const Bytes& d = r.data;
    static const Bytes unaddressed = {16, 75, 1, 1, 1, 244, 76, 1, 1, 1, 244, 54, 3, 1, 37,
                                      67, 22, 5, 1, 6, 6, 27, 30, 1, 5, 1, 6, 19, 0, 0};
    // A first byte of 16 selects the form without an address, which acts on whichever implant is
    // present. It must be sorted out before check_address, which demands 39 and would refuse it.
    if (!d.empty() && d[0] == 16) {
        if (d != unaddressed)
            return refuse(11, kMalformed, "urgent programming with wrong fixed bytes");
        implant_.power_on_reset();
        return accept(11, {}, "urgent programming (unaddressed): power-on set");
    }
    Address a = check_address(d, 3, false, implant_);
    if (!a.well_formed)
        return refuse(11, kMalformed, "urgent programming with a malformed address");
    if (!a.matches)
        return refuse(11, kNotIdentified, "urgent programming addressed to another implant");
    const int n = implant_.family->param_bytes;
    // The address here has no serial number and is two bytes shorter than in program, so the total
    // is n + 30, and the parameters start at 15, the number the closing bytes repeat.
    if (d.size() != static_cast<std::size_t>(n) + 30)
        return refuse(11, kMalformed, "urgent programming with the wrong number of bytes for the family");
    const auto un = static_cast<std::uint8_t>(n);
    Bytes params(d.begin() + 15, d.begin() + 15 + n);
    Bytes expected = concat({address_bytes(3, false, implant_), {1, 1, 1, 244, 99, 1, un, 1, 244}, params,
                             {3, un, 4, 15, un, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}});
    if (d != expected)
        return refuse(11, kMalformed, "urgent programming with wrong fixed bytes");
    std::copy(params.begin(), params.end(), implant_.image.begin());
    return accept(11, {}, "urgent programming: " + std::to_string(n) + " bytes stored");
}

Outcome InterfaceModel::reset(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 2, false, implant_);
    if (!a.well_formed)
        return refuse(10, kMalformed, "reset with a malformed address");
    if (!a.matches)
        return refuse(10, kNotIdentified, "reset addressed to another implant");
    if (d != concat({address_bytes(2, false, implant_), {1, 1, 1, 244, 28, 2, 14}}))
        return refuse(10, kMalformed, "reset with wrong fixed bytes");
    // Nothing in the implant changes yet; only reset_confirm restores the power-on values.
    reset_pending_ = true;
    return accept(10, {}, "reset request, awaiting confirmation");
}

Outcome InterfaceModel::reset_confirm(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 3, true, implant_);
    // The flag is taken and cleared before the checks, so one reset request allows one attempt:
    // after a refused confirmation the programmer has to send the reset request again.
    bool pending = reset_pending_;
    reset_pending_ = false;
    if (!a.well_formed)
        return refuse(9, kMalformed, "reset confirmation with a malformed address");
    if (!a.matches)
        return refuse(9, kNotIdentified, "reset confirmation addressed to another implant");
    if (d != concat({address_bytes(3, true, implant_),
                     {1, 1, 1, 244, 151, 3, 1, 5, 1, 151, 1, 1, 1, 244, 151, 3, 1, 5, 1, 6}}))
        return refuse(9, kMalformed, "reset confirmation with wrong fixed bytes");
    // Tested last, so a confirmation with wrong bytes is reported as such whether or not a reset
    // was pending. Unlike the request, the confirmation must also carry the serial number.
    if (!pending)
        return refuse(9, kMalformed, "reset confirmation without an accepted reset request");
    implant_.power_on_reset();
    return accept(9, {}, "reset confirmed: power-on set");
}

Outcome InterfaceModel::marker_on_request(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 3, true, implant_);
    if (!a.well_formed)
        return refuse(17, kMalformed, "marker on with a malformed address");
    if (!a.matches)
        return refuse(17, kNotIdentified, "marker on addressed to another implant");
    const Family& f = *implant_.family;
    // Families differ in the bytes after the address: the short form has 7, the long form 16, and
    // in the long form one byte is 4 for the listed codes and 3 for the others.
    Bytes tail;
    if (f.short_marker_on) {
        tail = {40, 16, 60, 2, 1, 6, 9};
    } else {
        bool four = f.code == 12 || f.code == 16 || f.code == 19 || f.code == 21 || f.code == 24 || f.code == 28;
        tail = {1, 1, 1, 244, 60, 7, 0, 10, 40, 8, static_cast<std::uint8_t>(four ? 4 : 3), 9, 1, 137, 6, 17};
    }
    if (d != concat({address_bytes(3, true, implant_), tail}))
        return refuse(17, kMalformed, "marker on with wrong fixed bytes for the family");
    marker_on_ = true;
    // Programming after this point belongs to a new series, so the steps counted earlier are
    // dropped.
    programmed_test_steps_ = 0;
    return accept(17, {}, "marker on");
}

Outcome InterfaceModel::activity(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 3, true, implant_);
    if (!a.well_formed)
        return refuse(101, kMalformed, "activity read with a malformed address");
    if (!a.matches)
        return refuse(101, kNotIdentified, "activity read addressed to another implant");
    // The family alone decides which tail is right; the other family's form is refused as
    // malformed.
    Bytes tail = implant_.family->short_activity ? Bytes{1, 1, 1, 244, 122, 2, 2} : Bytes{16, 169, 2, 1};
    if (d != concat({address_bytes(3, true, implant_), tail}))
        return refuse(101, kMalformed, "activity read with wrong fixed bytes for the family");
    return accept(101, {activity_}, "activity " + std::to_string(activity_));
}

namespace {

bool is_plus(int code) { return code == 16 || code == 19 || code == 21 || code == 28; }
bool is_dual(int code)
{
    return code == 5 || code == 6 || code == 7 || code == 8 || code == 10 || code == 12 || code == 24;
}
bool has_long_counter_block(int code)
{
    return code == 11 || code == 13 || code == 25 || code == 27 || code == 29 || code == 30;
}

}  // namespace

// Handles three request shapes chosen by family: one numbered page for the plus families, one read
// for the dual-chamber ones, and three chained reads answered by three frames for the rest.
Outcome InterfaceModel::read_statistics(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 3, true, implant_);
    if (!a.well_formed)
        return refuse(7, kMalformed, "statistics read with a malformed address");
    if (!a.matches)
        return refuse(7, kNotIdentified, "statistics read addressed to another implant");
    const int code = implant_.family->code;
    const Statistics& s = implant_.statistics;
    const Bytes addr = address_bytes(3, true, implant_);
    if (is_plus(code)) {
        // The size test leads so that the slice and the reads of d[12] to d[14] stay in range.
        if (d.size() != 15 || !std::equal(addr.begin(), addr.end(), d.begin()) ||
            !is(Bytes(d.begin() + 8, d.begin() + 12), {1, 1, 1, 244}) || d[13] != 2)
            return refuse(7, kMalformed, "statistics page read with wrong fixed bytes");
        std::uint8_t count = 0;
        std::optional<Bytes> page = stat_page(s, d[12], count);
        // The length asked for must equal the page's own count, so a known page with another
        // length is refused as well.
        if (!page || d[14] != count)
            return refuse(7, kMalformed, "statistics page read of an unknown page or length");
        return accept(7, *page, "statistics page " + std::to_string(d[12]));
    }
    if (is_dual(code)) {
        if (d != concat({addr, {1, 1, 1, 244, 201, 2, 27}}))
            return refuse(7, kMalformed, "statistics read with wrong fixed bytes for the family");
        return accept(7, dual_counter_block(s, code), "statistics read (dual-chamber counters)");
    }
    // The long block is read as 17 + 17 + 18 = 52 bytes, the short one as 3 times 12 = 36.
    const bool long_block = has_long_counter_block(code);
    // Three reads of consecutive parts of the counter block, 13 between them.
    const int counts[3] = {long_block ? 17 : 12, long_block ? 17 : 12, long_block ? 18 : 12};
    Bytes expected;
    int offset = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            expected.push_back(13);
        const auto off = static_cast<std::uint8_t>(offset);
        const auto less = static_cast<std::uint8_t>(counts[k] - 1);
        // Offset, count less one and the third byte add up to 256. For the long block the triples
        // are 0, 16, 240, then 17, 16, 223, then 34, 17, 205. The address is repeated in front of
        // each read.
        expected = concat({expected, addr,
                           {1, 4, 1, 244, 53, off, less, static_cast<std::uint8_t>(256 - off - less), 2,
                            static_cast<std::uint8_t>(counts[k])}});
        offset += counts[k];
    }
    if (d != expected)
        return refuse(7, kMalformed, "statistics read with wrong fixed bytes for the family");
    const Bytes block = long_block ? long_counter_block(s) : short_counter_block(s);
    Outcome o;
    o.note = long_block ? "statistics read (52-byte counter block)" : "statistics read (36-byte counter block)";
    int at = 0;
    // Each part travels in its own frame, starting with the echo 7. The first two have code 3 and
    // the last kAccepted, which marks the end; `reply` holds the first and `more` the others in
    // sending order.
    for (int k = 0; k < 3; ++k) {
        Bytes data{7};
        data.insert(data.end(), block.begin() + at, block.begin() + at + counts[k]);
        at += counts[k];
        Frame f{static_cast<std::uint8_t>(k < 2 ? 3 : kAccepted), data};
        if (k == 0)
            o.reply = f;
        else
            o.more.push_back(f);
    }
    return o;
}

Outcome InterfaceModel::reset_statistics(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 3, true, implant_);
    if (!a.well_formed)
        return refuse(8, kMalformed, "statistics reset with a malformed address");
    if (!a.matches)
        return refuse(8, kNotIdentified, "statistics reset addressed to another implant");
    if (d != concat({address_bytes(3, true, implant_), {1, 1, 1, 244, 85, 7, 0, 10}}))
        return refuse(8, kMalformed, "statistics reset with wrong fixed bytes");
    // Runs only after the whole request has matched, since the cleared counters cannot be brought
    // back.
    implant_.statistics.clear_counters();
    return accept(8, {}, "statistics counters cleared");
}

Outcome InterfaceModel::temp_end(const Frame& r)
{
    if (!is(r.data, {12, 0, 0}))
        return refuse(r.code, kMalformed, "temporary pacing end with unknown data");
    // Codes 26 and 29 both arrive here with the same data; the family's temp_end_code decides
    // which one ends pacing, and the other is refused with pacing left as it was.
    if (r.code != implant_.family->temp_end_code)
        return refuse(r.code, kMalformed, "temporary pacing end with the other family's code");
    temp_pacing_ = false;
    return accept(r.code, {}, "temporary pacing ended");
}

namespace {

bool plus_family(int code) { return code == 16 || code == 19 || code == 21 || code == 28; }

// Checks the addressed head (second byte 3, identification byte and serial number) and the
// operation block 1, 1, 1, 244; the outcome when it does not fit, none when it does.
std::optional<Outcome> check_head(const Bytes& d, std::uint8_t code, const Implant& im, const char* what)
{
    Address a = check_address(d, 3, true, im);
    if (!a.well_formed)
        return refuse(code, kMalformed, std::string(what) + " with a malformed address");
    if (!a.matches)
        return refuse(code, kNotIdentified, std::string(what) + " addressed to another implant");
    // Only the address has been compared at this point; the callers still have to check the bytes
    // behind it.
    return std::nullopt;
}

}  // namespace

Outcome InterfaceModel::temp_start(const Frame& r)
{
    const Bytes& d = r.data;
    if (auto o = check_head(d, 25, implant_, "temporary pacing"))
        return *o;
    // Guards the reads of d[12] and d[13] in the next step.
    if (d.size() != 46)
        return refuse(25, kMalformed, "temporary pacing with the wrong length");
    const std::uint8_t chamber = d[12], rate = d[13];
    const bool atrium_allowed = plus_family(implant_.family->code);
    // The rate stands in two places, and building both from d[13] refuses a request in which they
    // differ.
    Bytes expected = concat({address_bytes(3, true, implant_), {1, 2, 1, 244, chamber, rate, 3, 1, 5, 1, rate,
                             1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 54, 3, 1, 5, 1, 6, 16, 54, 3, 1, 5, 1, 6,
                             13, 6, 36}});
    // The comparison accepts any chamber byte because it was copied from the request, so the value
    // is tested separately: 165, the ventricle, for all families, and 164, the atrium, only for
    // the plus families.
    if (d != expected || (chamber != 165 && !(chamber == 164 && atrium_allowed)))
        return refuse(25, kMalformed, "temporary pacing with wrong fixed bytes");
    temp_pacing_ = true;
    temp_rate_ = rate;
    // This reply is a code 3 frame with data 25, 1, so it is built directly and not through
    // accept.
    return {Frame{3, {25, 1}}, std::string("temporary pacing on, ") + (chamber == 164 ? "atrium" : "ventricle") +
                                   ", rate code " + std::to_string(rate)};
}

Outcome InterfaceModel::record_read(const Frame& r)
{
    const Bytes& d = r.data;
    if (auto o = check_head(d, 1, implant_, "patient record read"))
        return *o;
    if (d.size() != 15 || d[8] != 1 || d[9] != 1 || d[10] != 1 || d[11] != 244 || d[12] < 216 || d[12] > 218 ||
        d[13] != 2 || d[14] != 17)
        return refuse(1, kMalformed, "patient record read with wrong fixed bytes");
    // Operation bytes 216 to 218 select blocks of 17 bytes: 217 gives offset 17 and so bytes 17 to
    // 33 of the record. The range test above keeps the slice inside the 51 bytes.
    const std::size_t from = static_cast<std::size_t>(d[12] - 216) * 17;
    Bytes block(implant_.patient_record.begin() + static_cast<std::ptrdiff_t>(from),
                implant_.patient_record.begin() + static_cast<std::ptrdiff_t>(from + 17));
    return accept(1, block, "patient record block " + std::to_string(d[12] - 215) + " read");
}

Outcome InterfaceModel::record_write(const Frame& r)
{
    const Bytes& d = r.data;
    if (auto o = check_head(d, 4, implant_, "patient record write"))
        return *o;
    if (d.size() != 49)
        return refuse(4, kMalformed, "patient record write with the wrong length");
    Bytes block(d.begin() + 17, d.begin() + 34);
    Bytes expected = concat({address_bytes(3, true, implant_), {1, 1, 1, 244, d[12], 1, 17, 1, 244}, block,
                             {3, 17, 4, 17, 17, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}});
    if (d != expected)
        return refuse(4, kMalformed, "patient record write with wrong fixed bytes");
    // Writing uses 219 to 221 for the same three blocks, so 220 writes the bytes that 217 reads.
    // The lower bound was already ensured by the dispatch in implant_request; a smaller value
    // would wrap the unsigned offset.
    const std::size_t from = static_cast<std::size_t>(d[12] - 219) * 17;
    std::copy(block.begin(), block.end(), implant_.patient_record.begin() + static_cast<std::ptrdiff_t>(from));
    return accept(4, {}, "patient record block " + std::to_string(d[12] - 218) + " written");
}

Outcome InterfaceModel::clock_read(const Frame& r)
{
    const Bytes& d = r.data;
    if (auto o = check_head(d, 98, implant_, "clock read"))
        return *o;
    if (d != concat({address_bytes(3, true, implant_), {1, 1, 1, 244, 209, 2, 6}}))
        return refuse(98, kMalformed, "clock read with wrong fixed bytes");
    // The bytes are compared before the family, so a malformed request gets its own note even
    // where there is no clock.
    if (!plus_family(implant_.family->code))
        return refuse(98, kMalformed, "clock read: this family keeps no clock");
    return accept(98, implant_.clock, "clock read");
}

Outcome InterfaceModel::clock_set(const Frame& r)
{
    const Bytes& d = r.data;
    if (auto o = check_head(d, 97, implant_, "clock setting"))
        return *o;
    if (d.size() != 38)
        return refuse(97, kMalformed, "clock setting with the wrong length");
    // 8 address and 9 operation bytes put the six fields at 17 to 22, and 15 closing bytes bring
    // the total to the 38 checked above.
    Bytes fields(d.begin() + 17, d.begin() + 23);
    if (d != concat({address_bytes(3, true, implant_), {1, 1, 1, 244, 210, 1, 6, 1, 244}, fields,
                     {3, 6, 4, 17, 6, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}}))
        return refuse(97, kMalformed, "clock setting with wrong fixed bytes");
    if (!plus_family(implant_.family->code))
        return refuse(97, kMalformed, "clock setting: this family keeps no clock");
    // Each field is tested on its own, in the order second, minute, hour, day, month, year. One
    // value out of range refuses the request and leaves the old clock running on unchanged values.
    if (fields[0] > 59 || fields[1] > 59 || fields[2] > 23 || fields[3] < 1 || fields[3] > 31 || fields[4] < 1 ||
        fields[4] > 12 || fields[5] > 99)
        return refuse(97, kMalformed, "clock setting with a field out of range");
    implant_.clock = fields;
    return accept(97, {}, "clock set to " + hex(fields));
}

Outcome InterfaceModel::impedance(const Frame& r)
{
    const Bytes& d = r.data;
    if (auto o = check_head(d, 100, implant_, "impedance"))
        return *o;
    const int code = implant_.family->code;
    const Bytes head = concat({address_bytes(3, true, implant_), {1, 1, 1, 244}});
    Bytes tail;
    std::uint8_t count = 0;
    if (plus_family(code)) {
        // One to three channel blocks, each sent twice, atrial before ventricular before LV.
        if (d.size() < 12 + 9)
            return refuse(100, kMalformed, "impedance with too few bytes");
        count = d.back();
        const Bytes order{138, 137, 136};
        std::size_t at = 12;
        // Each channel is optional but may appear once and only in this order; `at` moves past a
        // block when its channel byte matches. An unknown or misplaced channel stops the advance,
        // and the length test below then refuses the request. The bound leaves room for the three
        // closing bytes.
        for (std::uint8_t ch : order) {
            if (at + 6 <= d.size() - 3 && d[at] == ch)
                at += 6;
        }
        const std::size_t blocks = (at - 12) / 6;
        for (std::size_t k = 12; k < at; k += 6)
            if (!(d[k + 1] == 13 && d[k + 2] == 16 && d[k + 3] == d[k] && d[k + 4] == 13 && d[k + 5] == 16))
                return refuse(100, kMalformed, "impedance with a malformed channel block");
        // The length is tested before d[at] is read, which keeps both reads in range. The last
        // byte must equal the number of blocks: atrial and left ventricular blocks end at 24, so
        // the request has 27 bytes and closes with 83, 2, 2.
        if (blocks == 0 || blocks > 3 || count != blocks || !std::equal(head.begin(), head.end(), d.begin()) ||
            d.size() != at + 3 || d[at] != 83 || d[at + 1] != 2)
            return refuse(100, kMalformed, "impedance with wrong fixed bytes");
    } else {
        const bool rate_single = code == 13 || code == 25 || code == 27 || code == 29 || code == 30;
        const bool two = code == 5 || code == 6 || code == 7 || code == 8 || code == 10 || code == 12 || code == 24;
        if (rate_single)
            tail = {170, 3, 1, 5, 1, 6, 1, 1, 1, 244, 54, 13, 16, 138, 13, 16, 138, 13, 16, 83, 2, 2};
        else
            tail = {170, 3, 1, 5, 1, 6, 16, 54, 9, 0, 163, 16, 83, 2, static_cast<std::uint8_t>(two ? 2 : 1)};
        if (d != concat({head, tail}))
            return refuse(100, kMalformed, "impedance with wrong fixed bytes for the family");
        // Both fixed tails end with the number of channels, so the reply length follows from the
        // request just matched.
        count = tail.back();
    }
    // For the plus families 138 - d[k] turns channel bytes 138, 137 and 136 into indexes 0, 1 and
    // 2, so a request for 138 and 136 returns the first and third raw bytes.
    Bytes values;
    if (plus_family(code)) {
        // The channels asked for, in request order.
        for (std::size_t k = 12; values.size() < count; k += 6)
            values.push_back(implant_.impedance_raw[static_cast<std::size_t>(138 - d[k])]);
    } else {
        values.assign(implant_.impedance_raw.begin(), implant_.impedance_raw.begin() + count);
    }
    return accept(100, values, "impedance of " + std::to_string(count) + " channel(s)");
}

}  // namespace sim
