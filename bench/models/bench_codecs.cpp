// Time to decode and to encode each family's parameter image.

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "common/message_box.h"
#include "models/codecs.h"

namespace {

struct Family {
  int model_code;
  std::vector<int> image;  // from element 19 on
};

const std::vector<Family>& families() {
  static const std::vector<int> plus{124, 68, 244, 116, 80, 98, 84,  20, 17, 15, 8,  71,
                                     20,  99, 10,  22,  6,  0,  168, 7,  37, 75, 66, 20};
  static const std::vector<int> rr{90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0};
  static const std::vector<int> dr{124, 68, 80, 208, 80, 98, 84, 148, 201, 15, 8, 71, 20, 99, 0};
  static const std::vector<Family> all{
      {2, {88, 15, 208, 0, 176, 40, 66}},
      {4, {88, 12, 16, 11, 176, 40, 66}},
      {9, {88, 15, 208, 0, 176, 40, 66, 108, 66, 180, 34, 20}},
      {11, {91, 15, 16, 0, 176, 40, 66}},
      {5, {101, 85, 73, 187, 246, 48, 54, 159, 32, 32, 0, 128}},
      {6, {101, 101, 73, 51, 246, 48, 54, 159, 32, 32, 48, 52}},
      {7, {101, 85, 73, 51, 246, 48, 54, 159, 32, 32, 0, 52}},
      {8, {101, 85, 73, 51, 246, 48, 54, 159, 32, 32, 0, 52}},
      {10, {101, 85, 73, 221, 246, 33, 54, 159, 32, 32, 0, 128}},
      {12, dr},
      {24, dr},
      {13, rr},
      {25, rr},
      {27, rr},
      {29, rr},
      {30, rr},
      {16, plus},
      {19, plus},
      {21, plus},
      {28, plus},
  };
  return all;
}

bool is_plus(int mc) { return mc == 16 || mc == 19 || mc == 21 || mc == 28; }

CodecResult decode(ProgramState& st) {
  switch (st.model_code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9: return decode_qorN5274(st);
    case 11: return decode_qorvM(st);
    case 5:
    case 6:
    case 7:
    case 8:
    case 10: return decode_marvik(st);
    case 12:
    case 24: return decode_marvik_DR(st);
    case 13:
    case 25:
    case 27:
    case 29:
    case 30: return decode_qorR(st);
    default: return decode_marvik_N_DR(st);
  }
}

ProgramState state_of(const Family& f) {
  ProgramState st;
  st.model_code = f.model_code;
  st.serial_no = f.model_code == 10 ? 41500 : 100;
  for (std::size_t i = 0; i < f.image.size(); ++i) st.param_buf[19 + i] = f.image[i];
  return st;
}

void BM_Decode(benchmark::State& state) {
  const Family& f = families()[static_cast<std::size_t>(state.range(0))];
  ProgramState st = state_of(f);
  const auto image = st.param_buf;
  for (auto _ : state) {
    st.param_buf = image;
    benchmark::DoNotOptimize(decode(st));
  }
  state.SetLabel("family " + std::to_string(f.model_code));
}

void BM_Encode(benchmark::State& state) {
  const Family& f = families()[static_cast<std::size_t>(state.range(0))];
  ProgramState st = state_of(f);
  decode(st);
  st.batt_raw = st.param_buf[30];
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_plus(f.model_code) ? Code_Para_N(st) : code_para(st));
  }
  state.SetLabel("family " + std::to_string(f.model_code));
}

void every_family(benchmark::internal::Benchmark* b) {
  for (std::size_t i = 0; i < families().size(); ++i) b->Arg(static_cast<int>(i));
}

BENCHMARK(BM_Decode)->Apply(every_family);
BENCHMARK(BM_Encode)->Apply(every_family);

}  // namespace

int main(int argc, char** argv) {
  ScriptedMessageBox quiet;  // no notice may block a timing loop
  set_message_box(&quiet);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  set_message_box(nullptr);
  return 0;
}
