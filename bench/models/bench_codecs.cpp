// Time to decode and to encode each family's parameter image.

#include <benchmark/benchmark.h>

#include <vector>

#include "common/message_box.h"
#include "models/codecs.h"
#include "models/model_family.h"

namespace {

// Every family with a nominal set, its image as the nominal set stores it.
std::vector<const ModelFamily*> families() {
  std::vector<const ModelFamily*> all;
  for (const ModelFamily& f : model_families())
    if (f.nominal) all.push_back(&f);
  return all;
}

ProgramState state_of(const ModelFamily& f) {
  ProgramState st;
  f.nominal(st);
  return st;
}

void BM_Decode(benchmark::State& state) {
  const ModelFamily& f = *families()[static_cast<std::size_t>(state.range(0))];
  ProgramState st = state_of(f);
  const auto image = st.param_buf;
  for (auto _ : state) {
    st.param_buf = image;
    benchmark::DoNotOptimize(f.decoder(st));
  }
  state.SetLabel("family " + std::to_string(f.model_code));
}

void BM_Encode(benchmark::State& state) {
  const ModelFamily& f = *families()[static_cast<std::size_t>(state.range(0))];
  ProgramState st = state_of(f);
  f.decoder(st);
  st.batt_raw = st.param_buf[30];
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.encoder(st));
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
