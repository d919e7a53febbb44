// What was read is what is written back: starting from each family's power-on image, every value
// of every byte of the programming request is decoded and encoded again, and the request comes
// back unchanged. The only bits that may differ are stated below, each with its reason from the
// image layouts: bits the implant sets and the request always sends as 0, the two aliases the
// layouts define, and the settings a mode rule of the layouts ties to another value. Bits that
// carry nothing of the family's settings go back as the implant holds them.

#include <map>
#include <string>

#include "models/param_twins.h"
#include "test_codec_support.h"

namespace {

// Bytes of the programming request (from element 19).
int request_bytes(int mc) {
  if (mc >= 1 && mc <= 4) return 7;
  if (mc == 9) return 12;
  if (mc == 11) return 10;
  if ((mc >= 5 && mc <= 8) || mc == 10) return 11;
  if (mc == 12 || mc == 24) return 15;
  if (is_plus_family(mc)) return 24;
  return 11;  // 13, 25, 27, 29, 30
}

// Bits the request always sends as 0, by element: flags the implant sets (noise, magnet) and bits
// of a field the family does not have. Bits no field of the family uses go back as read.
std::map<int, int> zero_bits(int mc) {
  if (mc >= 2 && mc <= 4) return {{19, 128 + 1}};                    // AM and rate drop: family 9 only
  if (mc == 9 || mc == 11) return {};
  if ((mc >= 5 && mc <= 8) || mc == 10) return {};
  if (mc == 12) return {{19, 3}, {21, 128}};
  if (mc == 24) return {{19, 3}, {21, 128}, {33, 16 + 7}};
  if (is_plus_family(mc)) return {{19, 3}, {22, 128}, {38, 32}};
  return {{22, 224}, {23, 192}, {24, 48}};                            // 13, 25, 27, 29, 30
}

// The request as the layouts make it from `read`, where they do not send back what was read.
std::vector<int> expected_back(int mc, std::vector<int> b, int element, int value) {
  auto at = [&](int e) -> int& { return b[static_cast<std::size_t>(e - 19)]; };
  for (auto [e, mask] : zero_bits(mc))
    if (e - 19 < static_cast<int>(b.size())) at(e) &= ~mask;
  // Aliases: rate code 0 reads as code 2; family 11's pulse-width code 18 as 15.
  if (mc <= 4 || mc == 9 || mc == 11) {
    if (element == 24 && value == 0) at(24) = 2;
  }
  if (mc == 11) {
    if (element == 20 && value == 18) at(20) = 15;
    at(26) = 45;  // fixed bytes of family 11
    at(27) = 4;
    at(28) = 15;
  }
  // Family 9 reads automatic measurement as held at every amplitude: above 4.5 V the screen, not
  // the decoder, switches it off, as a named pending change.
  if ((mc >= 5 && mc <= 8) || mc == 10) {
    // Family 8 sends its ventricular polarity in bit 7 as well.
    if (mc == 8) at(24) = (at(24) & 127) | ((at(24) & 64) << 1);
    // With dynamic AV delay off (all steps equal the paced delay) the dynamic rates follow the
    // upper rate, those read as rates of the list (codes 25..63); one not read goes back as it
    // came. Family 6 reads them only where they follow already. With dynamic AV delay on in VDD
    // the sensed delay is the paced one.
    const int pavi = (at(19) >> 4) - 1, savi = at(19) & 15, d1 = at(20) & 15, d2 = at(20) >> 4;
    const bool dyn_on = savi != pavi || d1 != pavi || d2 != pavi;
    const int urate = at(26) & 63;
    const bool urate_code = urate >= 25;
    const auto follow = [&] {
      for (int e : {27, 28})
        if ((at(e) & 63) >= 25) at(e) = (at(e) & 192) + std::min(urate + 1, 63);
    };
    if (mc != 6 && !dyn_on && urate_code) follow();
    // Family 6 has no dynamic AV delay: its sensed index follows the paced one.
    if (mc == 6 && pavi >= 0) at(19) = 16 * (pavi + 1) + pavi;
    // In VDD with dynamic AV delay on the paced delay becomes the sensed one, and the interval
    // count, taken less the paced delay, follows it (-1: element 25 not compared).
    const bool vdd = (at(24) & 63) == 33;
    if (mc != 6 && dyn_on && vdd && pavi >= 0 && savi < 15 && pavi != savi) {
      at(19) = 16 * (savi + 1) + savi;
      at(25) = -1;
      // Steps all equal to it: dynamic AV delay off, the rates follow the upper rate.
      if (d1 == savi && d2 == savi && urate_code) follow();
    }
  }
  // The plus families run the anti-tachy therapy only in DDD, VDD, DDDR and VDDR.
  if (is_plus_family(mc) || mc == 12 || mc == 24) {
    const int m = at(19) & 252;
    const bool at_mode = m == 124 || m == 120 || m == 252 || m == 248;
    const bool known = m == 84 || m == 68 || m == 92 || m == 80 || m == 20 || m == 4 || m == 28 || m == 16 ||
                       m == 124 || m == 120 || m == 100 || m == 116 || m == 48 || m == 52 || m == 252 ||
                       m == 248 || m == 228 || m == 244 || m == 180 || m == 212 || m == 196 || m == 220 ||
                       m == 148 || m == 132 || m == 156 || m == 0;
    if (known && !at_mode) at(26) &= ~64;
  }
  return b;
}

// Families 5..8, 10: the rate was not read, the image is VDD with a sensed delay other than the
// paced one (the paced delay becomes the sensed), and the encoding's only issue is the rate's.
bool moves_unread_rate(const ProgramState& st, const std::vector<int>& read, const CodecResult& enc) {
  const int mc = st.model_code;
  if (!((mc >= 5 && mc <= 8) || mc == 10) || !is_unread(st.pm.rate_idx)) return false;
  const int pavi = (read[0] >> 4) - 1, savi = read[0] & 15;
  if ((read[5] & 63) != 33 || pavi == savi) return false;
  return enc.issues.size() == 1 && enc.issues[0].field == "rate_idx" && !enc.issues[0].why.empty();
}

class ReadWriteBack : public CodecTest, public ::testing::WithParamInterface<StoredImage> {};

TEST_P(ReadWriteBack, EveryCodeOfEveryRequestByteGoesBackAsRead) {
  const StoredImage& img = GetParam();
  const int mc = img.model_code;
  const int n = request_bytes(mc);
  int checked = 0, refused = 0;
  for (int element = 19; element < 19 + n; ++element) {
    for (int value = 0; value <= 255; ++value) {
      load_image(st, img);
      st.param_buf[static_cast<std::size_t>(element)] = value;
      std::vector<int> read(st.param_buf.begin() + 19, st.param_buf.begin() + 19 + n);
      decode(st);
      save_para(st);  // as a read leaves it: the implant's twins are what was read
      screen_battery(st);
      const CodecResult enc = encode(st);
      // A basic rate not read goes back as its interval count, which means another rate once the
      // AV delay taken off it moves (VDD with dynamic AV delay on makes the sensed delay the paced
      // one): refused, naming the rate, rather than sent.
      if (!enc.ok() && moves_unread_rate(st, read, enc)) {
        ++refused;
        continue;
      }
      ASSERT_TRUE(enc.ok()) << "family " << mc << " element " << element << " = " << value << ": "
                            << enc.describe();
      const std::vector<int> sent(st.param_buf.begin() + 19, st.param_buf.begin() + 19 + n);
      const std::vector<int> want = expected_back(mc, read, element, value);
      for (int k = 0; k < n; ++k) {
        if (want[k] < 0) continue;
        ASSERT_EQ(sent[k], want[k]) << "family " << mc << " element " << element << " = " << value
                                    << ": element " << 19 + k << " sent " << sent[k];
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked + refused, 256 * n);
}

// The bits no setting of the family owns, all set at once in the power-on image: they go back set,
// and every other byte of the request as the same image without them gives it.
struct UnownedBits {
  int model_code;
  std::vector<std::pair<int, int>> bits;  // element, mask
};
const std::vector<UnownedBits> kUnowned = {
    {11, {{19, 0x80}, {21, 0x80}}}, {5, {{29, 0xF0}, {27, 0xC0}}},  {10, {{29, 0xF0}, {27, 0xC0}}},
    {7, {{29, 0x30}, {27, 0xC0}}},  {8, {{29, 0x30}, {27, 0xC0}}},  {6, {{25, 0x80}, {27, 0xC0}}},
    {12, {{33, 0x3F}}}, {13, {{24, 0x40}}},
    {29, {{24, 0x40}}},             {30, {{24, 0x40}}},
};

TEST_F(CodecTest, BitsNoSettingOwnsGoBackAsTheImplantHoldsThem) {
  for (const UnownedBits& u : kUnowned) {
    const StoredImage* img = nullptr;
    for (const StoredImage& s : stored_images())
      if (s.model_code == u.model_code) img = &s;
    ASSERT_NE(img, nullptr) << "family " << u.model_code;
    const int n = request_bytes(u.model_code);
    load_image(st, *img);
    decode(st);
    screen_battery(st);
    ASSERT_TRUE(encode(st).ok()) << "family " << u.model_code;
    std::vector<int> want(st.param_buf.begin() + 19, st.param_buf.begin() + 19 + n);
    for (auto [e, mask] : u.bits) want[static_cast<std::size_t>(e - 19)] |= mask;

    load_image(st, *img);
    for (auto [e, mask] : u.bits) st.param_buf[static_cast<std::size_t>(e)] |= mask;
    decode(st);
    screen_battery(st);
    const CodecResult enc = encode(st);
    ASSERT_TRUE(enc.ok()) << "family " << u.model_code << ": " << enc.describe();
    const std::vector<int> sent(st.param_buf.begin() + 19, st.param_buf.begin() + 19 + n);
    EXPECT_EQ(sent, want) << "family " << u.model_code;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ReadWriteBack, ::testing::ValuesIn(stored_images()),
                         [](const auto& info) { return "family_" + std::to_string(info.param.model_code); });

}  // namespace
