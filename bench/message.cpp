// BMessage costs on the intake path: building, copying, flattening and
// unflattening a 'stat' message with one float and with 1000 floats.
#include <Message.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The floats are items of a single field: 1000 of them make one "load" field with 1000 values, not
// 1000 fields.
BMessage Stat(int floats)
{
    BMessage message('stat');
    message.AddString("id", "cpu");
    for (int i = 0; i < floats; i++)
        message.AddFloat("load", float(i) / 1000);
    return message;
}

// Flatten writes into memory that the caller provides, so the string first gets the exact
// flattened size.
std::string Flat(const BMessage& message)
{
    std::string flat(size_t(message.FlattenedSize()), '\0');
    message.Flatten(flat.data(), ssize_t(flat.size()));
    return flat;
}

void BM_Build(benchmark::State& state)
{
    for (auto _ : state) {
        // The message dies at the end of each pass, so its destruction is timed along with its
        // building.
        BMessage message = Stat(int(state.range(0)));
        benchmark::DoNotOptimize(message);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Copy(benchmark::State& state)
{
    BMessage original = Stat(int(state.range(0)));
    for (auto _ : state) {
        BMessage copy(original);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Flatten(benchmark::State& state)
{
    BMessage message = Stat(int(state.range(0)));
    // Allocated once, outside the loop, so the timing covers FlattenedSize and Flatten but no
    // buffer.
    std::string buffer(size_t(message.FlattenedSize()), '\0');
    for (auto _ : state) {
        ssize_t size = message.FlattenedSize();
        benchmark::DoNotOptimize(message.Flatten(buffer.data(), size));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
    state.SetItemsProcessed(state.iterations());
}

void BM_Unflatten(benchmark::State& state)
{
    std::string flat = Flat(Stat(int(state.range(0))));
    for (auto _ : state) {
        // A new message each time, so that none is unflattened over old contents; making and
        // destroying it is part of the figure.
        BMessage message;
        benchmark::DoNotOptimize(message.Unflatten(flat.data(), ssize_t(flat.size())));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flat.size()));
    state.SetItemsProcessed(state.iterations());
}

// What a consumer of 'stat' messages does: every float of every float field.
void BM_ReadFloats(benchmark::State& state)
{
    BMessage message = Stat(int(state.range(0)));
    for (auto _ : state) {
        const char* name;
        type_code type;
        int32 count;
        float sum = 0;
        // Asking by type passes over the "id" string. The loop ends when no float field has index
        // i: with 1000 floats it makes one pass, and the inner loop looks up the name 1000 times.
        for (int32 i = 0; message.GetInfo(B_FLOAT_TYPE, i, &name, &type, &count) == B_OK; i++) {
            for (int32 index = 0; index < count; index++) {
                float value;
                message.FindFloat(name, index, &value);
                sum += value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // An item is a whole message here, so the rate for 1000 floats must be multiplied by 1000 to
    // give floats.
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Build)->Arg(1)->Arg(1000);
BENCHMARK(BM_Copy)->Arg(1)->Arg(1000);
BENCHMARK(BM_Flatten)->Arg(1)->Arg(1000);
BENCHMARK(BM_Unflatten)->Arg(1)->Arg(1000);
BENCHMARK(BM_ReadFloats)->Arg(1)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
