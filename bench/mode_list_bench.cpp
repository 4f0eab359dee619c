// The mode list: `loadModeList` into the real List1 of the main window, against the floor
// of handing the same names to a bare list widget in one addItems call. Both lists are shown
// (offscreen) and laid out inside the timed part, since the user sees the list only then.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QListWidget>

#include "corvanel/catalogue/mode_list_box.h"

#include "bench/program_folder.h"
#include "bench/sample_files.h"
#include "corvanel/catalogue/mode_list.h"
#include "corvanel/shell/main_window.h"
#include "ui_Form1.h"

namespace {

constexpr int kListWidth = 137;
constexpr int kListHeight = 381;

// Empties the list, lets the view settle and hands the freed memory back, outside the timed
// part: every round starts from the same state, whatever the previous one left.
template <typename List>
void emptyList(benchmark::State& state, List& list) {
    state.PauseTiming();
    list.clear();
    QApplication::processEvents();
    ::malloc_trim(0);
    state.ResumeTiming();
}

void BM_LoadModeList(benchmark::State& state) {
    const auto modes = static_cast<std::size_t>(state.range(0));
    bench::ProgramFolder program;
    program.writeFile("mode.txt", bench::modeListFile(modes));
    corvanel::MainWindow window(program.services());
    window.show();
    QApplication::processEvents();
    corvanel::ModeListBox& list = *window.ui().List1;
    for (auto _ : state) {
        emptyList(state, list);
        corvanel::loadModeList(window.form(), program.services(), corvanel::kCountPrefix);
        list.doItemsLayout();
    }
    if (static_cast<std::size_t>(list.count()) != modes || program.unexpectedEvents() != 0) {
        state.SkipWithError("the list was not loaded as expected");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * modes));
}

// Whether the form's List1 tells its view that all items are of one height.
bool formListHasUniformSizes() {
    QMainWindow window;
    Ui::Form1 ui;
    ui.setupUi(&window);
    return ui.List1->uniformItemSizes();
}

void addItemsFloor(benchmark::State& state, bool uniformSizes) {
    const auto modes = static_cast<std::size_t>(state.range(0));
    const QStringList names = bench::modeNames(modes);
    QListWidget list;
    list.setUniformItemSizes(uniformSizes);
    list.resize(kListWidth, kListHeight);
    list.show();
    QApplication::processEvents();
    for (auto _ : state) {
        emptyList(state, list);
        list.addItems(names);
        list.doItemsLayout();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * modes));
}

// The floor: a bare list whose view measures its items as List1's does, so the ratio is the
// program's own work (reading, decoding, splitting the file).
void BM_Floor_AddItems(benchmark::State& state) { addItemsFloor(state, formListHasUniformSizes()); }

// A bare list told that its items are all of one height, which spares the view from
// measuring every item's text while it lays them out: what List1 would cost with that
// setting (the same as the floor above once the form has it).
void BM_Floor_AddItems_UniformSizes(benchmark::State& state) { addItemsFloor(state, true); }

void modeCounts(benchmark::internal::Benchmark* b) {
    b->Arg(16383)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

}  // namespace

BENCHMARK(BM_LoadModeList)->Apply(modeCounts);
BENCHMARK(BM_Floor_AddItems)->Apply(modeCounts);
BENCHMARK(BM_Floor_AddItems_UniformSizes)->Apply(modeCounts);
