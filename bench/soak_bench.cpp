// The soak: the whole life of a box, over and over, beside Motif's
// XmComboBox in the same run.
//
//   Soak      one cycle: create an editable box, fill it with 1 000 items in
//             one call, show its list and hide it again (the arrow's
//             activation, to MapNotify and UnmapNotify), give it the focus
//             and type a key, destroy it.  A measurement is a chunk of 500
//             cycles; the chunks of the two kinds alternate, 20 of each
//             (10 000 cycles).  Heap in use (mallinfo2) and resident memory
//             are read before and after each chunk, both after malloc_trim,
//             so that resident growth counts only pages the heap cannot
//             give back.

#include "Runner.h"

#include <Vok/ComboBox.h>

#include <X11/keysym.h>
#include <Xm/List.h>

#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <unistd.h>

namespace vokbench {

namespace {

double HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

double Resident() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void NoteStructure(Widget, XtPointer, XEvent *, Boolean *) {}

class SoakTrial : public Trial {
public:
    explicit SoakTrial(Kind kind) : kind_(kind), strings_(1000) { FocusWindow(); }
    Sample Measure() override {
        const int cycles = Quick() ? 20 : 500;
        malloc_trim(0);
        const double heap0 = HeapInUse(), rss0 = Resident();
        Stopwatch watch;
        watch.Start();
        for (int i = 0; i < cycles; ++i)
            Cycle();
        watch.Stop();
        DrainAll();
        malloc_trim(0);
        const double heap1 = HeapInUse(), rss1 = Resident();
        return {
            {"us", watch.us() / cycles},
            {"cycles", cycles},
            {"heap_before", heap0},
            {"heap_after", heap1},
            {"rss_before", rss0},
            {"rss_after", rss1},
            {"heap_per_cycle", (heap1 - heap0) / cycles},
            {"rss_per_cycle", (rss1 - rss0) / cycles},
        };
    }

private:
    void Cycle() {
        Box box = MakeBox(kind_, g.board, true);
        if (!box.top)
            throw std::runtime_error("the box could not be created");
        if (kind_ == Kind::Vok)
            VokComboBoxAddItems(box.top, strings_.items.data(),
                                static_cast<int>(strings_.items.size()), 0);
        else
            XmListAddItems(box.list, strings_.items.data(),
                           static_cast<int>(strings_.items.size()), 0);
        XtAddEventHandler(box.popup, StructureNotifyMask, False, NoteStructure, nullptr);
        Drain();
        ActivateArrow(box, true);
        const bool shown = WaitFor(MapNotify, XtWindow(box.popup));
        ActivateArrow(box, false);
        const bool hidden = shown && WaitFor(UnmapNotify, XtWindow(box.popup));
        XmProcessTraversal(box.text, XmTRAVERSE_CURRENT);
        TypeKey(XK_a);
        Drain();
        DestroyBox(box);
        if (!hidden)
            throw std::runtime_error("the list did not show and hide");
    }

    Kind kind_;
    Strings strings_;
};

} // namespace

void RegisterSoakWorkloads() {
    AddWorkload({"Soak", "", {Kind::Vok, Kind::Motif},
                 [](Kind kind) -> std::unique_ptr<Trial> { return std::make_unique<SoakTrial>(kind); },
                 false, 20, 1, true});
}

} // namespace vokbench
