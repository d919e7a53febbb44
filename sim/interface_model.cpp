#include "sim/interface_model.h"

#include <algorithm>

#include "sim/threshold_step.h"

namespace sim {

namespace {

using Outcome = InterfaceModel::Outcome;

Outcome accept(std::uint8_t echo, Bytes more, std::string note)
{
    Bytes data{echo};
    data.insert(data.end(), more.begin(), more.end());
    return {Frame{kAccepted, data}, std::move(note)};
}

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

bool is_implant_request(std::uint8_t code)
{
    switch (code) {
    case 1: case 2: case 4: case 9: case 10: case 11: case 17: case 26: case 27: case 29: case 101:
        return true;
    default:
        return false;
    }
}

// The address block that follows the start byte and the second byte:
// 3, 5, length, model [, serial high, serial low].
struct Address {
    bool well_formed = false;
    bool matches = false;
};

Address check_address(const Bytes& d, std::uint8_t second, bool with_serial, const Implant& im)
{
    Address a;
    std::size_t end = with_serial ? 8 : 6;
    if (d.size() < end || d[0] != 39 || d[1] != second || d[2] != 3 || d[3] != 5 ||
        d[4] != (with_serial ? 3 : 1))
        return a;
    a.well_formed = true;
    a.matches = d[5] == im.model_id() && (!with_serial || (d[6] == im.sn_hi() && d[7] == im.sn_lo()));
    return a;
}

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
    marker_on_ = false;
    reset_pending_ = false;
}

Outcome InterfaceModel::handle(const Frame& r)
{
    const Bytes& d = r.data;
    if (r.code != 10 && r.code != 9)
        reset_pending_ = false;
    switch (r.code) {
    case 6:
        if (is(d, {13, 16, 0})) {
            const bool was = threshold_running_;
            threshold_running_ = false;
            threshold_next_armed_ = false;
            return accept(6, {}, was ? "threshold test ended" : "threshold end, no test running");
        }
        if (!is(d, {12, 0, 0}))
            return refuse(6, kMalformed, "interface control with unknown data");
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
        gain_ = std::clamp(gain_ + (r.code == 20 ? 1 : -1), 0, 2);
        return accept(r.code, {static_cast<std::uint8_t>(gain_)},
                      std::string(r.code == 20 ? "gain up" : "gain down") + ", gain " + std::to_string(gain_));
    }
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
    return {std::nullopt, "unknown request code, ignored"};
}

Outcome InterfaceModel::implant_request(const Frame& r)
{
    if (!implant_present_)
        return {std::nullopt, "no implant under the wand: no reply"};
    if (!wand_on_)
        return refuse(r.code, kWandFailure, "wand off: telemetry failure");
    switch (r.code) {
    case 1: return interrogate(r);
    case 2: return identify(r);
    case 4: return program(r);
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
    const ThresholdStep s = read_threshold_step(r.data, *implant_.family, implant_.model_id(), implant_.sn_hi(),
                                                implant_.sn_lo());
    switch (s.kind) {
    case ThresholdStep::Kind::Malformed:
        return refuse(27, kMalformed, "threshold step: " + s.why);
    case ThresholdStep::Kind::Opening:
        if (s.addressed_elsewhere)
            return refuse(27, kNotIdentified, "threshold step addressed to another implant");
        threshold_running_ = true;
        threshold_next_armed_ = false;
        threshold_steps_ = 1;
        threshold_reg_ = 0;
        threshold_value_ = 0;
        return accept(27, {}, "threshold test started with " + std::to_string(s.params.size()) + " bytes");
    default:
        break;
    }
    if (!threshold_running_)
        return refuse(27, kMalformed, "threshold step without a running test");
    if (s.kind == ThresholdStep::Kind::FollowUp && !threshold_next_armed_)
        return refuse(27, kMalformed, "threshold step without a next request before it");
    threshold_next_armed_ = false;
    ++threshold_steps_;
    threshold_reg_ = s.reg;
    threshold_value_ = s.value;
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
    Bytes expected = concat({address_bytes(2, false, implant_), {1, 1, 1, 244, f.read_op, 2, f.read_count}});
    if (d != expected)
        return refuse(1, kMalformed, "interrogation with a wrong operation or read length");
    Bytes more{implant_.model_id(), implant_.sn_hi(), implant_.sn_lo()};
    more.insert(more.end(), implant_.image.begin(), implant_.image.begin() + f.read_count);
    return accept(1, more, "interrogation");
}

Outcome InterfaceModel::identify(const Frame& r)
{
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
    if (d.size() != static_cast<std::size_t>(n) + 32)
        return refuse(4, kMalformed, "programming with the wrong number of bytes for the family");
    const auto un = static_cast<std::uint8_t>(n);
    Bytes params(d.begin() + 17, d.begin() + 17 + n);
    Bytes expected = concat({address_bytes(3, true, implant_), {1, 1, 1, 244, 99, 1, un, 1, 244}, params,
                             {3, un, 4, 17, un, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}});
    if (d != expected)
        return refuse(4, kMalformed, "programming with wrong fixed bytes");
    std::copy(params.begin(), params.end(), implant_.image.begin());
    return accept(4, {}, "programming: " + std::to_string(n) + " bytes stored");
}

Outcome InterfaceModel::urgent(const Frame& r)
{
    const Bytes& d = r.data;
    static const Bytes unaddressed = {16, 75, 1, 1, 1, 244, 76, 1, 1, 1, 244, 54, 3, 1, 37,
                                      67, 22, 5, 1, 6, 6, 27, 30, 1, 5, 1, 6, 19, 0, 0};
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
    reset_pending_ = true;
    return accept(10, {}, "reset request, awaiting confirmation");
}

Outcome InterfaceModel::reset_confirm(const Frame& r)
{
    const Bytes& d = r.data;
    Address a = check_address(d, 3, true, implant_);
    bool pending = reset_pending_;
    reset_pending_ = false;
    if (!a.well_formed)
        return refuse(9, kMalformed, "reset confirmation with a malformed address");
    if (!a.matches)
        return refuse(9, kNotIdentified, "reset confirmation addressed to another implant");
    if (d != concat({address_bytes(3, true, implant_),
                     {1, 1, 1, 244, 151, 3, 1, 5, 1, 151, 1, 1, 1, 244, 151, 3, 1, 5, 1, 6}}))
        return refuse(9, kMalformed, "reset confirmation with wrong fixed bytes");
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
    Bytes tail = implant_.family->short_activity ? Bytes{1, 1, 1, 244, 122, 2, 2} : Bytes{16, 169, 2, 1};
    if (d != concat({address_bytes(3, true, implant_), tail}))
        return refuse(101, kMalformed, "activity read with wrong fixed bytes for the family");
    return accept(101, {activity_}, "activity " + std::to_string(activity_));
}

Outcome InterfaceModel::temp_end(const Frame& r)
{
    if (!is(r.data, {12, 0, 0}))
        return refuse(r.code, kMalformed, "temporary pacing end with unknown data");
    if (r.code != implant_.family->temp_end_code)
        return refuse(r.code, kMalformed, "temporary pacing end with the other family's code");
    return accept(r.code, {}, "temporary pacing ended");
}

}  // namespace sim
