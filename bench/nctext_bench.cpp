// NC text of 100,000 actions: writing it and reading it back.
#include <benchmark/benchmark.h>
#include <nkcam/manufacturer/trumpf/asl/nctextreader.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>

#include <string>

namespace {

using namespace nkcam::manufacturer::trumpf::asl;

// Mostly moves, with the laser calls and comments of a cutting program.
ActionList program(std::size_t actions)
{
    ActionList list;
    list.reserve(actions);
    for (std::size_t i = 0; i < actions; ++i) {
        // x runs from 0 to 1499.5 in steps of 0.5, then starts again while y rises by 0.25. Action
        // 3001 gets x = 0.5 and y = 0.25, as the integer division comes before the conversion.
        const double x = static_cast<double>(i % 3000) * 0.5;
        const double y = static_cast<double>(i / 3000) * 0.25;
        // Of ten actions one switches the laser on, one is an arc, one switches it off and seven
        // are straight moves.
        switch (i % 10) {
        case 0:
            list.push_back({ { Opcode::TC_LASER_ON, ArgumentList { 1, std::string("S2"), 40, 100 } } });
            break;
        case 9:
            list.push_back({ { Opcode::TC_LASER_OFF, ArgumentList { 1 } } });
            break;
        case 5:
            list.push_back({ { Opcode::G, 3 }, { Opcode::X, MovementValue { x, MovementValue::Type::MODAL } },
                { Opcode::Y, MovementValue { y, MovementValue::Type::MODAL } },
                { Opcode::I, MovementValue { 0.125, MovementValue::Type::MODAL } } });
            break;
        default:
            list.push_back({ { Opcode::G, 1 }, { Opcode::X, MovementValue { x, MovementValue::Type::MODAL } },
                { Opcode::Y, MovementValue { y, MovementValue::Type::MODAL } } });
        }
    }
    return list;
}

void ncTextWriteAndRead(benchmark::State& state)
{
    const ActionList list = program(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Grammar and text are new in each iteration, so no output of an earlier one is left in
        // them.
        TextCodeGrammar grammar;
        std::string text;
        if (!grammar.generate(list, text)) {
            state.SkipWithError("generation failed");
            break;
        }
        // Reads the text just written, so the time is the sum of both directions.
        ActionList back = readNcText(text);
        benchmark::DoNotOptimize(back);
    }
    // An action counts once, though it is both written and read.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(ncTextWriteAndRead)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
